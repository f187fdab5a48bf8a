// MPU-401 driver: intelligent mode (0), UART mode (1) and polled UART mode
// (2) over the card's data and status/command ports and one interrupt line.
// The interrupt handler hands each byte to a switchable second-level routine:
// discard, or store into the receive ring.
#pragma once
#include "midi/irq_line.h"
#include "midi/receive_ring.h"

#include <cstdint>

constexpr uint16_t mcc_poll_limit = 65535;    // port and acknowledge waits
constexpr int32_t mcc_irq_test_calls = 65536; // gets of the interrupt test
constexpr long mcc_reset_pause = 1000;        // counted-loop passes after a reset
constexpr uint8_t mcc_ack = 0xFE;
constexpr uint8_t mcc_stat_busy = 0x40;  // the card cannot take a byte
constexpr uint8_t mcc_stat_empty = 0x80; // no byte waits

using SlihRoutine = void (*)(uint8_t byte);
void mcc_noslih(uint8_t byte);  // second level: discard
void mcc_receive(uint8_t byte); // second level: store into the ring

struct MpuDriver {
    uint16_t MCCDATA = 0x330;
    uint16_t MCCSTAT = 0x331;
    uint16_t MCCCMD = 0x331;
    uint8_t MCCOPT = 0; // 0 intelligent, 1 UART, 2 polled UART
    uint8_t INSTALL = 0;
    IrqLine line; // MIDI_LEVEL, INTIP, HIGHIRQ, PICCMD, PICMSK, IMASK, HOLDMASK
    SlihRoutine SLIH_RTN = mcc_noslih;
    ReceiveRing receive_ring;
};

extern MpuDriver mpudvr;
void mpudvr_reset(); // start-up state, for tests

// 0 no card answered, 1 open, 2 already open, 3 no interrupt.
int16_t mcc_open(int16_t base, int16_t irq, int16_t mode);
void mcc_close();
int16_t mcc_get();             // a byte, -1 nothing waits, -2 overrun
int16_t mcc_put(int16_t byte); // 1 written, 0 the card stayed busy
void mcc_flush();
int16_t mcc_command(int16_t cmd); // 1 acknowledged, 0 not
int16_t mcc_reset();              // 1 the reset was acknowledged
void mcc_set_noslih();
void mcc_set_receiveslih();

// The interrupt handler, and one command byte with its acknowledge wait.
void mcc_flih();
int16_t mcccommand(uint8_t c);
