// The instrument's own packet codec: payload bytes travel as 7-bit groups
// (up to seven bytes with bit 7 cleared, then one byte of their top bits),
// summed into a 16-bit rotating checksum. The host side keeps its own copy;
// the two are written apart so that each checks the other.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sim {

// Coded length of n payload bytes: one top-bits byte per group of seven.
size_t coded_length(size_t n);
// Codes n bytes of in into out (coded_length(n) bytes); returns that length.
size_t encode_groups(const uint8_t* in, size_t n, uint8_t* out);
// Decodes the coded bytes of n payload bytes back into out (n bytes).
void decode_groups(const uint8_t* coded, size_t n, uint8_t* out);
// Rotate left by one, add the byte: over the coded bytes in the order sent.
uint16_t packet_checksum(const uint8_t* coded, size_t c);

} // namespace sim
