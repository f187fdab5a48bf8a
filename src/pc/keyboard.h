// The BIOS keyboard queue: getch gives an ASCII code, or 0 and then a scan
// code for an extended key; one key of push-back; the shift-state byte.
// Every call here is a service point; Ctrl-Break (Ctrl-C on Linux) sets a flag
// and the installed break handler runs at the next keyboard service point.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint8_t shift_right = 0x01;
constexpr uint8_t shift_left = 0x02;
constexpr uint8_t shift_ctrl = 0x04;
constexpr uint8_t shift_alt = 0x08;

int key_getch();           // waits for a key
bool key_hit();            // a key is waiting
void key_ungetch(int c);   // one key of push-back
void key_flush();          // drops the waiting keys
uint8_t key_shift_state(); // BIOS shift-state byte

// The program's Ctrl-Break handler: returns 0 to end the program (the PC
// then exits with status 1 unless the handler ended it itself), non-zero to go on.
using BreakHandler = int (*)();
void set_break_handler(BreakHandler h);

// Scan codes used by the program.
namespace scan {
constexpr int f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41,
              f8 = 0x42, f9 = 0x43, f10 = 0x44;
constexpr int home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, center = 0x4C, right = 0x4D,
              end = 0x4F, down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
constexpr int shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68; // +0..9 for F1..F10
constexpr int keypad_minus = 0x4A, keypad_plus = 0x4E;
} // namespace scan

} // namespace pc
