// The Key Electronics MIDIator: a MIDI interface box on COM1 or COM2 that
// takes its power from the port's DTR or RTS line (a short drop, such as a
// clock pulse, is bridged; it is ready a while after power comes up). The
// 7-bit models (every model but 114) take characters at 28800 baud, 7 data
// bits, and the 8-bit model 114 at 38400 baud, 8 data bits; a character in
// any other format is garbled and lost. Before a character the host may
// clock bits out on RTS, one for each rising edge of DTR: on the 7-bit models
// three bits (bit 7 of the byte, then the output port's bits 1 and 0), on
// model 101 also one bit alone (bit 7 set, output port bit 0), on model 114
// two (the port's bits 1 and 0). Received MIDI bytes go to the UART with bit
// 7 on DCD for the 7-bit models. The box signals each character it has taken:
// the 7-bit models pulse RI (its trailing edge), model 114 pulses CTS with
// DSR held high. Every output port's MIDI goes onto the one wire, which
// paces it; the box takes the next character at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr int midiator_default_model = 103;

// What the box made of one character, for tests.
struct MidiatorChar {
    std::string clocked; // the bits clocked before it, "1" and "0" in order
    uint8_t uart_char;   // the character as the UART framed it
    uint8_t midi_byte;   // what went onto the wire
    int port;            // the output port in force
    bool operator==(const MidiatorChar&) const = default;
};

// Fault knobs for tests.
struct MidiatorFaults {
    bool hold_busy = false; // never signals a character taken
};

// Hangs a box of the given model on the UART of COM com (1 or 2).
void midiator_install(int com, int model);
void midiator_remove();
bool midiator_present();
bool midiator_ready(); // powered long enough to work
MidiatorFaults& midiator_faults();
const std::vector<MidiatorChar>& midiator_log();
void midiator_clear_log();

// A byte from the MIDI wire reaches the box's MIDI in.
void midiator_midi_in(uint8_t byte);

// Parses a `midiator` value "<com>,<model>" (model 103 when left out);
// false for "none".
bool parse_midiator_setting(const std::string& value, int* com, int* model);

} // namespace pc
