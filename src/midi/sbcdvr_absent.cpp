// No Sound Blaster on this PC yet: every open finds no DSP.
#include "midi/sbcdvr.h"

int16_t sbc_open(int16_t, int16_t, int16_t) {
    return 0;
}
void sbc_close() {}
int16_t sbc_get() {
    return -1;
}
int16_t sbc_put(int16_t) {
    return 0;
}
void sbc_flush() {}
void sbc_set_noslih() {}
void sbc_set_receiveslih() {}
