// The device end of the MIDI wire: a Linux MIDI device file opened
// non-blocking, read and written byte-wise. A tty is put into raw mode at
// 31250 baud (termios2, BOTHER) and given back its settings at close.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// Opens the device; on failure returns false with the reason in *why.
bool wire_device_open(const std::string& path, std::string* why);
void wire_device_close();
// A fault's end, safe in a signal handler: a tty gets its settings back.
void wire_device_restore_now();
bool wire_device_is_open();
// false when the device cannot take the byte now (try again later).
bool wire_device_write(uint8_t byte);
// Reads what the device has and hands it to the wire as peer input.
void wire_device_poll();

} // namespace pc
