// The virtual Sound Blaster DSP: reset port at base + 6 (1 then 0, answered
// by AAh), read data at base + 0Ah, command/data writes at base + 0Ch (read:
// bit 7 set while the DSP cannot take a byte) and read status at base + 0Eh
// (bit 7 set while a byte waits; reading it acknowledges the interrupt).
// Commands: E1h version (two bytes), 40h time constant, 80h silence of n + 1
// samples that ends with the interrupt, 38h one MIDI output byte, 31h the
// MIDI input toggle (each received byte raises the interrupt while it is on)
// and, from version 2, 35h MIDI UART mode: every byte written goes out as
// MIDI and every received byte raises the interrupt until the next reset.
// Output is queued on the wire and the DSP is ready again at once: the wire
// paces. The ASP16 is a DSP of version 4 beside the MPU-401 card.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr uint16_t sb_default_base = 0x220;
constexpr int sb_default_irq = 5;
constexpr uint8_t sb_reset_answer = 0xAA;

// Fault knobs for tests.
struct SbFaults {
    bool no_reset_answer = false; // the reset is not answered with AAh
    bool no_irq = false;          // the interrupt line stays low
    bool no_version = false;      // E1h is not answered
    bool busy = false;            // the DSP cannot take a byte
    int busy_from = -1;           // from this many accepted writes on it stays busy
};

// Puts a DSP of the given version on the bus (replacing one already there);
// irq may be irq_unwired. sb_remove takes it off.
void sb_install(uint16_t base, int irq, uint8_t major, uint8_t minor);
void sb_remove();
bool sb_present();
SbFaults& sb_faults();

// What the DSP has seen, for tests.
bool sb_uart_mode();
bool sb_input_on();                      // the 31h toggle
const std::vector<uint8_t>& sb_writes(); // every byte written to the write port
void sb_clear_log();
size_t sb_pending_input();

// A byte from the MIDI wire reaches the DSP's MIDI in.
void sb_midi_in(uint8_t byte);

// Parses a `sblaster` value "<hex base>,<irq>[,<major>.<minor>]"; the
// version defaults to 2.01. False for "none".
bool parse_sb_setting(const std::string& value, uint16_t* base, int* irq, uint8_t* major,
                      uint8_t* minor);

} // namespace pc
