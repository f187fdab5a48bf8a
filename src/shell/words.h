// Big-endian words: instrument object data and messages, MIDI file chunks.
#pragma once
#include <cstdint>

int16_t get_be16(const uint8_t* p);
int16_t put_be16(uint8_t* p, int16_t v); // returns 0
uint32_t get_be32(const uint8_t* p);
void put_be32(uint8_t* p, uint32_t v);
