// The MIDI reply time-out and the message-timing copy that the MIDI layer reads.
#pragma once
#include <cstdint>

struct param_rec;

extern int16_t midi_wait; // units of two BIOS ticks; 999 until the settings are applied
extern int16_t time_par;  // copy of parameter 10, the message timing

int save_wait(const param_rec* table);
int16_t get_wait();
