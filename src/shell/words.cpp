// get_be16, put_be16, get_be32 and put_be32.
#include "shell/words.h"

int16_t get_be16(const uint8_t* p) {
    // FF FE reads as 65534, which the outer cast turns into -2.
    return (int16_t)(uint16_t)((p[0] << 8) | p[1]);
}

int16_t put_be16(uint8_t* p, int16_t v) {
    uint16_t u = (uint16_t)v;
    p[0] = (uint8_t)(u >> 8);
    p[1] = (uint8_t)(u & 0xFF);
    return 0;
}

uint32_t get_be32(const uint8_t* p) {
    // Widened before the shift: as a plain int, a p[0] of 80h or more would overflow.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
