// Key Electronics MIDIator driver on COM1 or COM2.
#pragma once
#include <cstdint>

int16_t prtmidi(int16_t com); // the COM number in force
void parmidi(int16_t delay, int16_t line);
int16_t idmidi(int16_t model); // the model in force
void onmidi();
void stmidi();
void clmidi();
void offmidi();
int16_t bsymidi();                          // 0 free
int16_t sbmidi(int16_t port, int16_t byte); // the byte, or -1 the sender stayed busy
uint16_t inmidi();                          // 0 nothing, 80xxh byte xx, 4000h set overrun
