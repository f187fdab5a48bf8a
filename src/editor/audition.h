// The audition: notes played on the instrument so that the object being
// edited, or the instrument's current program, can be heard. The editor and
// the front panel call play_note for F1 to F8 and new_play_par for F9; the
// settings are the play table (tavrop.par), read on first use.
#pragma once
#include <cstdint>

struct param_rec;
struct list_context;

constexpr int16_t play_key_f1 = 59; // scan codes of the play keys
constexpr int16_t play_key_f8 = 66; // the chord
constexpr int16_t play_chord_size = 4;
constexpr const char* play_file = "tavrop.par";

// The most a sounding chord with all three modifiers down needs to end it.
constexpr int16_t left_on_limit = play_chord_size * 3 + 3 * 3;

struct AuditionState {
    int16_t play_loaded; // the play table was read (whether the file was there or not)
    // What ends the notes now sounding and the modifiers now down: their note
    // offs, then the up messages, as the audition sends them at its end.
    uint8_t left_on[left_on_limit];
    int16_t left_on_count;
};
extern AuditionState audition;
void audition_reset(); // the play table unread again (tests)

// Sends the note offs and up messages of whatever the audition has left on;
// an end of the program calls it before the interface is closed.
void audition_silence();

// key: F1 to F7 one note, F8 the chord. program and channel count only with
// the front panel's placeholder object (channel 1 to 16; 0 none). level is
// the window level the audition's pop-ups open at.
void play_note(int16_t* level, param_rec* table, int16_t key, list_context* ctx,
               uint8_t* device_info, int16_t host_id, int16_t device_id, int16_t program,
               int16_t channel);
// The play-parameter screen in a pop-up.
void new_play_par(int16_t* level, param_rec* table, list_context* ctx);
// The MIDI program number under which the program plays: 0 to 999 from setup
// version 5 on, 1 to 128 below; -1 none found or no search possible; below
// that a searchpl failure.
int16_t get_midiprg(int16_t* level, param_rec* table, int16_t host_id, int16_t device_id,
                    int16_t type, int16_t id, uint8_t* device_info, list_context* ctx);
