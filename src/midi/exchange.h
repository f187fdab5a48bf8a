// The interface kind of the session and what it means for an exchange with
// a device: a Sound Blaster 1.x cannot send while its input is on, so its
// input is on only around each receive; every other kind keeps its input on
// for the whole exchange.
#pragma once
#include <cstdint>

// The command that puts the interface in UART mode: bytes pass as they are.
constexpr int16_t midi_uart_mode = 0x3F;

// The interface kind chosen for the session (a common slot).
int16_t interface_kind();
bool interface_is_sb1();

// midi_io for a whole exchange: on every kind but a Sound Blaster 1.x.
void exchange_input(int16_t on);
// An exchange begins: its input on, then the interface in UART mode.
void exchange_begin();
// An exchange ends: its input off, then the interface reset.
void exchange_end();
