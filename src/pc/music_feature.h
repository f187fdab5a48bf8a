// The virtual IBM PC Music Feature card. The host talks to the card's own
// processor through an 8255-type interface unit: PIU0 (base, read) the byte
// the card hands over, PIU1 (base + 1, write) the byte handed to the card,
// PIU2 (base + 2, read) handshake bits (bit 0 the card can take a byte, while
// the output-ready bit is enabled; bit 3 a byte waits, while the input-ready
// bit is enabled; bit 7 that byte is a command echo), PCR (base + 3, write)
// its control (BCh modes, which disable both ready bits; 09h input-ready
// on; 05h and 04h output-ready on and off), and two card registers: TCR
// (base + 8, write) and TSR (base + 0Ch, read, bit 7 the card is raising its
// interrupt). A byte written while TCR bit 4 is set is a protocol byte,
// otherwise MIDI data for the wire. The card raises its interrupt while a
// byte waits, the input-ready bit is enabled and TCR has bits 7 and 6 set.
// Protocol: a byte with bit 6 set is a command, any other a parameter of the
// last command: E5h is echoed, D0h is answered with its echo, E2h takes five
// parameters and echoes E2h after the fifth, which sets MIDI THRU (00h off,
// anything else on); other commands are ignored. Output goes onto the wire at
// once and the card is ready again at once: the wire paces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

constexpr uint16_t music_feature_default_base = 0x2A20;
constexpr int music_feature_default_irq = 2;

// Fault knobs for tests.
struct MusicFeatureFaults {
    bool no_echo = false;   // commands and parameters are taken but never answered
    uint8_t unanswered = 0; // this one command goes unanswered (0: none)
    bool no_irq = false;    // the interrupt line stays low
    bool not_ready = false; // PIU2 bit 0 never shows ready
};

struct ProtocolByte {
    uint8_t byte;
    bool command; // written with TCR bit 4 set
    bool operator==(const ProtocolByte&) const = default;
};

void music_feature_install(uint16_t base, int irq);
void music_feature_remove();
bool music_feature_present();
MusicFeatureFaults& music_feature_faults();

// What the card has seen, for tests.
bool music_feature_thru_on();
const std::vector<ProtocolByte>& music_feature_log(); // every byte written to PIU1
void music_feature_clear_log();
size_t music_feature_pending_input();
uint8_t music_feature_tcr();
// Test aid: the card hands the host a byte of its own (an echo or data).
void music_feature_to_host(uint8_t byte, bool echo);

// A byte from the MIDI wire reaches the card's MIDI in.
void music_feature_midi_in(uint8_t byte);

} // namespace pc
