// No resident C1 driver on this PC yet: CAPI_ID finds none, and every call
// that might still be made reports an error.
#include "midi/c1_toolkit.h"

namespace {
constexpr int16_t no_driver = -1;
}

const void* CAPI_ID() {
    return nullptr;
}
int16_t C1_OPEN(int16_t, int16_t, int16_t, int16_t) {
    return no_driver;
}
int16_t C1_CLOSE() {
    return no_driver;
}
int16_t C1_TXOPEN(int16_t, uint16_t*, int16_t) {
    return no_driver;
}
int16_t C1_TXCLOSE(int16_t) {
    return no_driver;
}
int16_t C1_RXOPEN(int16_t, uint16_t*, int16_t) {
    return no_driver;
}
int16_t C1_RXCLOSE(int16_t) {
    return no_driver;
}
int16_t C1_RXCLEAR(int16_t) {
    return no_driver;
}
int16_t C1_PUTW(int16_t, uint16_t) {
    return no_driver;
}
int16_t C1_GET(int16_t) {
    return -1;
}
int16_t C_MIDI_TXEMPTY(int16_t) {
    return 1;
}
