// Message timing: cdelay waits a number of message-time units, whose length
// parameter row 10 sets. 1000 units are one second at the start setting.
#pragma once
#include <cstdint>

struct MsgTime {
    int32_t delay_scale; // a unit in tenths of a millisecond
    int32_t delay_loops; // 0 timed waits, else busy-loop iterations per 1000 units
};
extern MsgTime msg_time;

// n >= 0 waits n units; -15000..-1 sets the unit to -n tenths of a
// millisecond; below -15000 selects (-(n + 15000)) * 700 busy-loop
// iterations per 1000 units.
void cdelay(int16_t n);

// The unit from a value r of parameter row 10, as the start and the outer
// loop set it: r >= 0 passes -r, a negative r passes r - 15000.
void set_msg_timing(int32_t r);

void msgtime_reset(); // the start setting (tests)
