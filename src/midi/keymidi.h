// Key Electronics MIDIator driver on COM1 or COM2: programs the port's 8250
// UART, powers the interface from a modem control line, carries bit 7 and
// the output port number over RTS clocked by DTR, receives into a ring of its
// own by interrupt, and lets the interrupt handler tell when a sent byte has
// left.
#pragma once
#include "pc/interrupts.h"

#include <cstdint>

constexpr uint16_t keymidi_ring_bytes = 2048;
constexpr uint16_t keymidi_poll_limit = 65535; // polls of a busy flag
constexpr int keymidi_handler_passes = 256;    // passes of one interrupt at most
constexpr uint16_t keymidi_overrun = 0x4000;
constexpr uint16_t keymidi_byte = 0x8000;
constexpr uint8_t keymidi_no_port = 0xFF; // prtmidi: no UART answers at the port

struct KeyMidiDriver {
    uint8_t COM_NUM = 1;
    uint8_t INT_NUM = 0x0C;
    uint8_t INT_OFF = 0x10;
    uint8_t INT_ON = 0xEF;
    uint16_t COM_PORT = 0x3F8;   // also DIV_LSB
    uint16_t INT_EN_REG = 0x3F9; // also DIV_MSB
    uint16_t INT_ID_REG = 0x3FA;
    uint16_t LIN_CON_REG = 0x3FB;
    uint16_t MOD_CON_REG = 0x3FC;
    uint16_t LIN_STA_REG = 0x3FD;
    uint16_t MOD_STA_REG = 0x3FE;
    uint8_t POWER_ON = 0;
    uint8_t MIDI_ID = 103;
    uint8_t CUR_PRT = 0xFF;
    uint8_t RTC_ON = 2;
    uint8_t TIM_DEL = 1;
    uint8_t SNDBSY = 0;
    uint8_t PRTBSY = 0;
    uint8_t MOD_FLG = 0;
    uint8_t RBUF[keymidi_ring_bytes] = {};
    int16_t RPTR = 0;
    int16_t RCTR = 0;
    pc::Vector INTIP;
};

extern KeyMidiDriver keymidi;
void keymidi_reset(); // start-up state, for tests

// The COM number in force (keymidi_no_port when no UART answers there).
int16_t prtmidi(int16_t com);
void parmidi(int16_t delay, int16_t line);
int16_t idmidi(int16_t model); // the model in force
void onmidi();
void stmidi();
void clmidi();
void offmidi();
int16_t bsymidi();                          // 0 free
int16_t sbmidi(int16_t port, int16_t byte); // the byte, or -1 the sender stayed busy
uint16_t inmidi();                          // 0 nothing, 80xxh byte xx, 4000h set overrun

// The interrupt handlers of the 7-bit models and of model 114.
void INT_HNDLR();
void INT_HNDL4();
