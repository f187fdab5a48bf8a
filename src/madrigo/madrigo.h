// MADRIGO, the song converter: a Standard MIDI File (format 0 or 1) becomes a
// .TAV file with one demo-song object, or a MIDI type 0 file. The whole input
// is read into an event table, merged into one time order, and written out as
// one track with running status.
#pragma once
#include <cstdint>

namespace pc {
struct DosFile;
}

// At most this many events; the three buffers are sized from it.
constexpr uint32_t max_events = 16000;
// Sort keys are tick x 100 + track; songs stay within the ticks that such
// keys held in 32 bits.
constexpr uint32_t max_tick = 0xFFFFFFFFu / 100;
constexpr uint32_t key_ticks = 100;
// Track numbers stay below the next tick's keys.
constexpr uint32_t max_tracks = 99;
constexpr int name_field = 29; // input and output file names typed
constexpr int song_name_max = 16;
constexpr int midi_header_size = 14;
constexpr int song_header_size = 8;
constexpr int track_header_size = 8;
constexpr int song_type = 0x5B;

// One event of the table: its sort key and where its bytes lie in event_data.
struct event_entry {
    uint64_t key;
    uint16_t offset;
    uint16_t length;
};

struct MadrigoState {
    uint32_t capacity = max_events; // n; tests may lower it
    event_entry* event_table = nullptr;
    uint8_t* event_data = nullptr;
    uint8_t* track_buffer = nullptr;
    uint32_t event_count = 0; // j, the entries filled
    // Running status of the input, kept across events and tracks.
    uint8_t running_channel = 0;
    uint8_t running_type = 0;
    uint8_t dispatch_status = 0;
    uint8_t header[midi_header_size] = {};
    bool verbose = false;
};
extern MadrigoState madrigo;
void madrigo_reset();

// The program: argv[1] "/h" or "/H" gives the help and the verbose reading.
// Returns the exit status: 0, or 1 when the output could not be written.
int madrigo_main(int argc, char** argv);

// Reading (the input file and the event table).
int16_t read_byte(pc::DosFile* f, uint8_t* b);
int16_t read_vlq(pc::DosFile* f, uint32_t* value, uint8_t* raw);
int32_t read_event(pc::DosFile* f, uint8_t* event_data, uint16_t position, uint16_t last,
                   uint16_t* count, bool verbose);
int compare_events(const event_entry* a, const event_entry* b);
const char* meta_name(uint8_t type);
// Reads the header and every track into the table, then sorts it; 0 on
// success, -1 when the program is to end (the reason was shown).
int16_t read_midi_file(const char* name);
void sort_events();

// Writing (the song object and the type 0 file).
int16_t get_number(int16_t* result, int16_t fallback);
int16_t write_vlq(uint32_t value, uint8_t* buffer, uint16_t position, uint16_t last);
// Tempo arithmetic in 64 bits; false when the result does not fit its field.
bool tempo_bytes(int32_t desired, uint16_t division, uint32_t* value);
bool start_tempo(int32_t desired, uint16_t division, uint32_t* value);
// Asks for the output and writes it; the exit status.
int write_output();

// Asks for a file name until one is typed; appends ext when the name has no
// '.' and is short. -1 for Esc.
int16_t ask_file_name(char* name, const char* prompt, const char* ext);
void pause_second();
