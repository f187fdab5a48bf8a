// Hex dumps: lines of 20 bytes as "%02x " with the range of the line, on the
// screen or into an output destination. Esc between lines stops a dump.
#pragma once
#include <cstdint>

// last is the index of the last byte; nothing is written when it is 0 or below.
void hex_out(const uint8_t* data, int32_t last);
void fhex_out(const uint8_t* data, int32_t last); // data may span more than 64 KB
// Into the destination that print_to asks for, opened for writing as text.
void p_hex_out(const uint8_t* data, int32_t last);
void fp_hex_out(const uint8_t* data, int32_t last);
