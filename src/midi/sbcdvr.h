// Sound Blaster driver: the DSP's MIDI side for SB1 (mode 2), SB2 (mode 3) and
// the SBASP16 check (mode 4). Built like the MPU-401 driver: an interrupt
// handler hands each byte to a switchable second-level routine (discard, or
// store into the receive ring), and every wait is bounded by a poll count.
#pragma once
#include "midi/irq_line.h"
#include "midi/receive_ring.h"

#include <cstdint>

constexpr uint16_t sbc_poll_limit = 65535;    // DSP write and read waits
constexpr uint16_t sbc_reset_polls = 1000;    // polls for the reset's answer
constexpr long sbc_reset_pause = 100;         // counted-loop passes of the reset pulse
constexpr int32_t sbc_irq_test_calls = 65536; // gets of the interrupt test
constexpr uint8_t sbc_reset_answer = 0xAA;
constexpr uint8_t sbc_status_bit = 0x80; // write status: busy; read status: a byte waits
constexpr uint8_t sbc_mode_sb1 = 2, sbc_mode_sb2 = 3, sbc_mode_asp16 = 4;

using SbcSlih = void (*)(uint8_t byte);
void sbc_noslih(uint8_t byte);  // second level: discard
void sbc_receive(uint8_t byte); // second level: store into the ring

struct SbcDriver {
    uint16_t SBCBASE = 0x220;
    uint16_t SBCRESET = 0x226;
    uint16_t SBCREAD = 0x22A;
    uint16_t SBCWRT = 0x22C;
    uint16_t SBCWRTST = 0x22C;
    uint16_t SBCREADST = 0x22E;
    uint8_t SBCOPT = 0; // 2 SB1, 3 SB2, 4 SBASP16 check
    uint8_t INSTALL = 0;
    uint8_t IR_TEST = 0; // the open tests the line: every interrupt is ours
    uint8_t SBCVERMAJ = 0;
    uint8_t SBCVERMIN = 0;
    IrqLine line; // MIDI_LEVEL, INTIP, HIGHIRQ, PICCMD, PICMSK, IMASK, HOLDMASK
    SbcSlih SLIH_RTN = sbc_noslih;
    ReceiveRing receive_ring;
};

extern SbcDriver sbcdvr;
void sbcdvr_reset(); // start-up state, for tests

int16_t sbc_open(int16_t base, int16_t irq, int16_t mode); // 0, 1 open, 2 already, 3 no interrupt
void sbc_close();
int16_t sbc_get();             // a byte, -1 nothing waits, -2 overrun
int16_t sbc_put(int16_t byte); // 1 written, 0 the DSP stayed busy
void sbc_flush();
void sbc_set_noslih();
void sbc_set_receiveslih();

// Internal routines, open for tests.
int16_t sbc_outdsp(uint8_t b);
uint16_t sbc_indsp(); // 0 to 255, FFFFh when no byte came
int16_t sbc_reset();  // 1 the DSP answered AAh
void sbc_flih();
