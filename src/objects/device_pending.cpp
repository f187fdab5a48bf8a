// Placeholders for the instrument's object read, write and delete until the
// device operations land: weak, so the real ones take over, and each reports
// that nothing was read or written. Delete this file with their arrival.
#include "device/objread.h"
#include "device/objwrite.h"

__attribute__((weak)) int16_t get_ob(int16_t, int16_t, mem_obj*, int16_t, int16_t, int16_t,
                                     const uint8_t*) {
    return -2;
}

__attribute__((weak)) int16_t put_ob(int16_t*, int16_t, uint8_t*, int16_t, int16_t, int16_t,
                                     const uint8_t*) {
    return -2;
}

__attribute__((weak)) int16_t del_ob(int16_t, int16_t, int16_t, int16_t, const uint8_t*) {
    return -1;
}
