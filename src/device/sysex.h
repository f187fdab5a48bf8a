// System Exclusive framing: one whole message out through the port layer, one
// whole message in with a time-out, an Esc abort, a length limit and an
// optional filter for channel and system messages arriving in the middle.
#pragma once
#include <cstdint>

constexpr uint8_t sx_start = 0xF0;
constexpr uint8_t sx_end = 0xF7;

// Results shared with the transfer, packet and connect routines.
constexpr int16_t sx_esc = -1;
constexpr int16_t sx_too_long = -2;
constexpr int16_t sx_timeout = -33;
constexpr int16_t sx_overrun = -34;

struct SysexState {
    int16_t loop_warning_shown; // the unexpected-data warning has been shown this run
    int16_t cut_message;        // the last receive stopped inside a message
    int16_t quiet_to_start;     // bytes up to the next F0 are dropped without a report
};
extern SysexState sysex;
void sysex_reset(); // start of run (tests)

// A new exchange begins: what is left of earlier ones, up to the next F0, is
// dropped quietly.
void sysex_new_exchange();
// Drops what comes in until the input has been quiet for a few clock ticks
// (at most one reply time-out long), then begins a new exchange: the late
// answers to an exchange that failed never meet the next one.
void sysex_settle();

// Sends up to and including the first F7: 0 sent, -1 Esc.
int16_t sys_excl_out(const uint8_t* msg);
// A negative limit filters; |limit| is the highest index written. Returns
// the index of the F7, or -1, -2, -33, -34.
int16_t sys_excl_in(uint8_t* buf, int16_t limit);
// sys_excl_in within an exchange (exchange_begin): a Sound Blaster 1.x, whose
// input stays off for the exchange, has it on for just this receive.
int16_t sys_excl_in_exchange(uint8_t* buf, int16_t limit);
