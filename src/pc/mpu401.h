// The virtual MPU-401 card: a data port at its base and a status/command port
// at base + 1. Status bit 6 set: the card cannot take a byte; bit 7 set: no
// byte waits for the host. In intelligent mode every command is acknowledged
// with FEh (FFh reset, 3Fh to UART mode, ACh version request answered by FEh
// and the version byte, the MIDI THRU commands); MIDI input is not handed to
// the host. In UART mode data bytes go straight to the MIDI wire and MIDI
// input comes to the host byte by byte; only FFh (back to intelligent mode)
// is taken as a command. Bytes waiting for the host when a command is taken
// stay ahead of its acknowledge. Output is queued on the wire and the card reports
// ready at once: the wire paces. The card holds its interrupt line high while
// a byte waits and gives the line a fresh edge for each further byte, so one
// byte is read per interrupt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

constexpr uint16_t mpu401_default_base = 0x330;
constexpr int mpu401_default_irq = 2;
constexpr int irq_unwired = -1;
constexpr uint8_t mpu401_version = 0x15;  // answer to ACh: version 1.5
constexpr uint8_t mpu401_revision = 0x01; // answer to ADh

// Fault knobs for tests.
struct Mpu401Faults {
    bool no_ack = false;            // commands are taken but never acknowledged
    bool no_irq = false;            // the interrupt line stays low
    bool busy = false;              // status bit 6 stays set
    bool uart_reset_silent = false; // FFh in UART mode leaves it without FEh
    uint32_t ack_delay_us = 0;      // time the card takes to act on a command
};

// Puts a card on the bus (replacing one already there); irq may be
// irq_unwired. mpu401_remove takes it off: its ports then read FFh.
void mpu401_install(uint16_t base, int irq);
void mpu401_remove();
bool mpu401_present();
Mpu401Faults& mpu401_faults();

// What the card has seen, for tests.
bool mpu401_uart_mode();
bool mpu401_thru_on();
const std::vector<uint8_t>& mpu401_commands(); // every command byte written
void mpu401_clear_log();
size_t mpu401_pending_input(); // bytes waiting for the host

// A byte from the MIDI wire reaches the card's MIDI in.
void mpu401_midi_in(uint8_t byte);

} // namespace pc
