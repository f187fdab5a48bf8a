// Connecting the instrument (identity, handshake, the MIDI loop test, or a
// connection without the Identity Request) and reading its display.
#pragma once
#include <cstdint>

constexpr int16_t device_info_bytes = 8;
constexpr int16_t display_size = 56;
constexpr int16_t display_text_at = 6;         // the text starts at this byte
constexpr int16_t connect_offset = 300;        // con_px returns the failing code less this
constexpr int16_t connect_bad_id = -303;       // an ID that no message can carry
constexpr int16_t connect_no_loop_test = -305; // the loop test refused on an SB1

// The main loop's display text: "NO DISPLAY" until the first read.
extern char display_buffer[display_size];

// 0 connected (device_info filled), -1 Esc, else the failing code less 300.
// A device_id above 127 connects as device_id - 128 without the Identity
// Request; a negative one runs the loop test. A negative host_id is quiet.
int16_t con_px(int16_t device_id, int16_t host_id, uint8_t* device_info);
// Reads the display into out from byte 6 on (mode "+" quietly): 0 (also when
// nothing answered: out holds "?"), -1 Esc, -2 reply too long.
int16_t get_display(int16_t device_id, const char* mode, char* out);
