// Placeholders for the channel-assignment and front-panel entry points that
// the object write and delete call, until those modules land. Weak, so the
// real ones take over; each behaves like an instrument whose channels select
// nothing, and the SysEx ID change fails as if the panel never showed its
// SysX ID page. Delete each with its real arrival.
#include "device/channels.h"
#include "device/panel.h"

#define PLACEHOLDER __attribute__((weak))

PLACEHOLDER int16_t unassign(int16_t, int16_t, int16_t mode, int16_t prog, const uint8_t*,
                             int16_t*) {
    switch (mode) {
    case ua_take_off:
        return prog < 0 ? 0 : -2;
    case ua_list_in_use:
    case ua_rx_map:
        return 0;
    case ua_which_channel:
        return -1;
    default:
        return -3;
    }
}

PLACEHOLDER int16_t dochprg_up_down(int16_t, const uint8_t*) {
    return 0;
}

PLACEHOLDER int16_t ch_sys_exc(int16_t, const int16_t*, const uint8_t*) {
    return -78;
}
