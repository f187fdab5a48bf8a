// cdelay. The timed wait keeps its product in 32 bits (a 16-bit product made
// waits wrong above 3276 units at the normal unit), and the busy-loop count
// is worked out in 64 bits, since 700 * 2000 iterations times a long wait
// does not fit in 32.
#include "shell/msgtime.h"
#include "pc/clock.h"

constexpr int32_t start_scale = 10;
constexpr int32_t loop_mode_limit = -15000;
constexpr int32_t loops_per_step = 700;

MsgTime msg_time = {start_scale, 0};

void cdelay(int16_t n) {
    if (n < 0) {
        if (n >= loop_mode_limit) {
            msg_time.delay_scale = -n;
            msg_time.delay_loops = 0;
        } else {
            msg_time.delay_loops = -((int32_t)n - loop_mode_limit) * loops_per_step;
        }
        return;
    }
    if (msg_time.delay_loops == 0) pc::delay_ms((unsigned)((int32_t)n * msg_time.delay_scale / 10));
    pc::busy_loop((long)((int64_t)msg_time.delay_loops * n / 1000 + 1));
}

// Row values are held to what fits the two settings of cdelay.
void set_msg_timing(int32_t r) {
    if (r >= 0) {
        cdelay((int16_t)(r > -loop_mode_limit ? loop_mode_limit : -r));
    } else {
        int32_t v = r + loop_mode_limit;
        cdelay((int16_t)(v < INT16_MIN ? INT16_MIN : v));
    }
}

void msgtime_reset() {
    msg_time = {start_scale, 0};
}
