/*
 * Coder and decoder walk the payload in the same groups of seven, so decoding needs the payload
 * length, not the coded one, to find each top-bits byte.
 */
#include "sim/codec.h"

namespace sim {

size_t coded_length(size_t n) {
    // Rounds up: 7 bytes take 8, 8 take 10.
    return n + (n + 6) / 7;
}

size_t encode_groups(const uint8_t* in, size_t n, uint8_t* out) {
    size_t o = 0;
    for (size_t g = 0; g < n; g += 7) {
        size_t k = n - g < 7 ? n - g : 7;
        uint8_t top = 0;
        for (size_t i = 0; i < k; i++) {
            out[o++] = in[g + i] & 0x7F;
            // A short group fills only the low bits: 80h, 01h give a top of 2.
            top = static_cast<uint8_t>((top << 1) | (in[g + i] >> 7));
        }
        out[o++] = top;
    }
    return o;
}

void decode_groups(const uint8_t* coded, size_t n, uint8_t* out) {
    size_t o = 0;
    for (size_t g = 0; g < n; g += 7) {
        size_t k = n - g < 7 ? n - g : 7;
        uint8_t top = coded[o + k];
        for (size_t i = 0; i < k; i++) {
            // the group's first byte owns the highest used bit
            uint8_t bit = (top >> (k - 1 - i)) & 1;
            out[g + i] = static_cast<uint8_t>(coded[o + i] | (bit << 7));
        }
        o += k + 1;
    }
}

uint16_t packet_checksum(const uint8_t* coded, size_t c) {
    uint16_t ck = 0;
    // Order counts: 01 02 sums to 4, 02 01 to 5.
    for (size_t i = 0; i < c; i++)
        ck = static_cast<uint16_t>(((ck << 1) | (ck >> 15)) + coded[i]);
    return ck;
}

} // namespace sim
