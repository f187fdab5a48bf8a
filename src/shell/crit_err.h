// Critical-error capture: the PC's critical errors (a drive not ready, a
// printer off line) are recorded as a message instead of DOS's prompt, and
// every file operation is bracketed by clear_error and print_error.
#pragma once
#include <cstdint>

constexpr int crit_msg_size = 25;
extern char crit_err_msg[crit_msg_size]; // empty when nothing was recorded

// The critical-error callback: the error word has bit 15 clear for a disk
// (drive in the low byte, 0 = A). Records the message; always 0 (ignore).
int16_t handler(uint16_t error_word);
// Installs handler as the PC's critical-error hook (at the program's start).
void install_handler();
int16_t clear_error(); // 0
int16_t print_error(); // -2 after showing the recorded message, else 0
