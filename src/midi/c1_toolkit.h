// The Yamaha C1 toolkit: calls into its resident CAPI driver (INT 7Fh). The
// port layer always uses port 0.
#pragma once
#include <cstdint>

const void* CAPI_ID(); // non-null when the resident driver is loaded
int16_t C1_OPEN(int16_t a, int16_t b, int16_t c, int16_t d);
int16_t C1_CLOSE();
int16_t C1_TXOPEN(int16_t port, uint16_t* buffer, int16_t words);
int16_t C1_TXCLOSE(int16_t port);
int16_t C1_RXOPEN(int16_t port, uint16_t* buffer, int16_t words);
int16_t C1_RXCLOSE(int16_t port);
int16_t C1_RXCLEAR(int16_t port);
int16_t C1_PUTW(int16_t port, uint16_t word);
int16_t C1_GET(int16_t port); // negative: nothing waits
int16_t C_MIDI_TXEMPTY(int16_t port);
