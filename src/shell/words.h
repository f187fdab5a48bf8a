// Big-endian 16-bit words inside instrument object data.
#pragma once
#include <cstdint>

int16_t get_be16(const uint8_t* p);
int16_t put_be16(uint8_t* p, int16_t v); // returns 0
