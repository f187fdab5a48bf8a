// Keyboard input at the cursor: keys read without echo, echoed here in the
// current attribute; callers print their prompt and repeat while told to retry.
#pragma once
#include <cstdint>

// get_ascii: n < 0 free text of at most -n characters, n > 0 strict text
// (0x21-0x7E, no '.'). Length, or -1 for Esc.
int16_t get_ascii(char* buffer, int16_t n);
// Printable text of at most n characters: 0 Enter first, -1 Esc, -2 n < 1,
// else the length.
int16_t wget_string(char* buffer, int16_t n);
// 0 a number was stored, -1 retry, -2 Esc (result 0 on both).
int16_t int_in(int16_t* result);
// An object type as a number or two letters (PR, PL, MT...); codes as int_in.
// device_info: the 8-byte identity record, byte 6 the setup version.
int16_t ty_int_in(int16_t* result, const uint8_t* device_info);
