// The BIOS keyboard queue as the back ends fill it.
#pragma once
#include <cstdint>

namespace pc {

void keyboard_reset();
// A BIOS key word: scan code in the high byte, ASCII (0 for an extended key)
// in the low byte. False when the queue is full.
bool key_push(uint16_t word);
int key_room();
bool key_waiting_any(); // a key, a pushed-back key or a scan code to come
void key_set_shift(uint8_t state);
// Safe in a signal handler: only sets the flag.
void key_raise_break();

} // namespace pc
