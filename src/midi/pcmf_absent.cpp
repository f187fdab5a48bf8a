// No Music Feature card on this PC yet: every open finds none.
#include "midi/pcmf.h"

int16_t pcc_open(int16_t, int16_t) {
    return 0;
}
void pcc_close() {}
int16_t pcc_get() {
    return -1;
}
int16_t pcc_put(int16_t) {
    return 0;
}
void pcc_flush() {}
int16_t pcc_command(int16_t) {
    return 0;
}
void pcc_reset() {}
void pcc_set_noslih() {}
void pcc_set_receiveslih() {}
