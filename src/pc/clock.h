// Time on the PC: BIOS ticks (about 18.2 a second, counted from start and never
// wrapping at midnight), millisecond delays, counted busy loops, and the
// service points at which time passes on the virtual clock and interrupts and
// timed events are delivered. Live, time is the monotonic clock and waiting
// sleeps; under test it is a virtual clock that jumps over idle waits.
#pragma once
#include <cstdint>
#include <functional>

namespace pc {

constexpr double ticks_per_second = 1193182.0 / 65536.0;
constexpr int busy_loops_per_second = 7000;
constexpr int pass_loops_per_second = 1'000'000;

uint64_t now_us();
int32_t bios_ticks();
void delay_ms(unsigned ms);
void busy_loop(long iterations); // each iteration costs 1/7000 s
// A driver's short pause of counted empty passes (after a card reset, between
// two edges of a line): a pass costs 1 us, as such a loop took on the PCs the
// drivers were written for. Live, only a pause long enough to matter sleeps.
void pass_loop(long passes);

// A service point: charges its small cost on the virtual clock, runs the timed
// events that are due and lets the service hooks (interrupt delivery) run.
void service_point();
// A loop that waits for something (a key, a byte, a tick) calls this on each
// turn: live it sleeps in poll() for about a millisecond or until input;
// virtually it jumps to the next timed event.
void idle_wait();

using Event = std::function<void()>;
void schedule_at(uint64_t us, Event ev);
void add_service_hook(void (*hook)()); // a hook already there is not added twice
void remove_service_hook(void (*hook)());
// A file descriptor whose readiness ends an idle wait on the live PC.
void add_wait_fd(int fd, void (*on_readable)(int fd));
void remove_wait_fd(int fd);

// DOS date and time of day.
struct DosDateTime {
    int year, month, day, hour, minute, second;
};
DosDateTime dos_now();

} // namespace pc
