// One key at a time from the keyboard queue, and the codes of the keys the
// program tests for. An extended key comes as 0 and then its scan code; every
// reader here takes both, so that no scan code is left to pass for a key.
#pragma once

constexpr int key_ctrl_f = 6;
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_line_feed = 10;
constexpr int key_enter = 13;
constexpr int key_ctrl_p = 0x10;
constexpr int key_esc = 27;

// Waits for one key: its character code, or 0 for an extended key.
int wait_key();
// wait_key with a letter as its capital.
int upper_key();
// Waits for one key: true for Y or y.
bool yes_key();
// Waits for one key: its character code, or an extended key's scan code;
// *extended (when given) tells which.
int read_key_code(bool* extended = nullptr);

// c with a letter as its capital, any other code as it is.
int key_upper(int c);
// The scan code of F1 to F10 for an extended key's scan code of F1 to F10
// with or without Shift, Ctrl or Alt; 0 for any other key.
int fkey_scan(int scan);

// A key that waits is taken (nothing waits: false); true only for Esc, never
// for an extended key.
bool esc_waiting();
// esc_waiting with bit 7 of the key ignored: 0x9B stops too.
bool esc_waiting_7bit();
