// get_be16 and put_be16.
#include "shell/words.h"

int16_t get_be16(const uint8_t* p) {
    return (int16_t)(uint16_t)((p[0] << 8) | p[1]);
}

int16_t put_be16(uint8_t* p, int16_t v) {
    uint16_t u = (uint16_t)v;
    p[0] = (uint8_t)(u >> 8);
    p[1] = (uint8_t)(u & 0xFF);
    return 0;
}
