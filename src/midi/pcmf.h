// IBM PC Music Feature card driver: MIDI data and the card's command protocol
// through its parallel interface unit (PIU0 to PIU2, PCR) and its registers
// TCR and TSR. Built like the MPU-401 driver: an interrupt handler hands each
// byte to a switchable second-level routine (discard, or store into a
// 1024-byte receive ring without an overrun report).
#pragma once
#include "midi/receive_ring.h"
#include "pc/interrupts.h"

#include <cstdint>

constexpr uint16_t pcc_ring_bytes = 1024;
constexpr uint16_t pcc_poll_limit = 65535; // ready and acknowledge polls
constexpr int pcc_ack_series = 4;          // series of polls for an acknowledge
constexpr uint16_t pcc_put_polls = 10;
constexpr long pcc_put_pause = 10; // counted-loop passes after a MIDI byte
constexpr int16_t pcc_pause_ticks = 3;
constexpr uint16_t pcc_pause_reads = 65535; // tick reads of the pause at most
constexpr int32_t pcc_answer_calls = 65535; // gets that wait for the answer to D0h

using PccSlih = void (*)(uint8_t byte);
void pcc_noslih(uint8_t byte);  // second level: discard
void pcc_receive(uint8_t byte); // second level: store into the ring

struct PcmfDriver {
    uint16_t PIU0 = 0x2A20;
    uint16_t PIU1 = 0x2A21;
    uint16_t PIU2 = 0x2A22;
    uint16_t PCR = 0x2A23;
    uint16_t TCR = 0x2A28;
    uint16_t TSR = 0x2A2C;
    uint8_t TCRVAL = 0; // C0h while open
    uint8_t INSTALL = 0;
    uint8_t MIDI_LEVEL = 0;
    pc::Vector INTIP;
    uint8_t IMASK = 0xFF;
    uint8_t LASTCMD = 0;
    uint8_t LASTB = 0;     // bit 0: the byte being sent is acknowledged
    int16_t TEMP = 0;      // result of the byte being sent
    int16_t TIME = 0;      // tick count at the end of its pause
    int16_t NUM_LOOPS = 0; // series of acknowledge polls done
    PccSlih SLIH_RTN = pcc_noslih;
    ReceiveRing receive_ring;
    PcmfDriver() { receive_ring.size = pcc_ring_bytes; }
};

extern PcmfDriver pcmf;
void pcmf_reset(); // start-up state, for tests

int16_t pcc_open(int16_t base, int16_t irq); // 0 not detected, 1 open
void pcc_close();
int16_t pcc_get();             // a byte or -1
int16_t pcc_put(int16_t byte); // 1 written, 0 not ready
void pcc_flush();
int16_t pcc_command(int16_t b); // 1 sent (and acknowledged when required), 0 failed
void pcc_reset();
void pcc_set_noslih();
void pcc_set_receiveslih();

// Internal routines, open for tests.
int16_t pcccommand(uint8_t c);
void pcc_flih();
