// Time on the PC. Live, time is the monotonic clock and waits sleep in poll();
// under test a virtual clock advances by a fixed cost per service point and
// jumps over idle waits to the next timed event, so runs are repeatable.
#include "pc/clock.h"
#include "pc/clock_internal.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <ctime>
#include <queue>
#include <vector>

#include "pc/headless.h"
#include "pc/headless_internal.h"
#include "pc/keyboard_internal.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"
#include "pc/ports.h"
#include "pc/terminal.h"

namespace pc {
namespace {

constexpr uint64_t service_cost_us = 1;
// Live, an idle wait sleeps until input, the next timed event, or this long
// at most (a signal that came just before the sleep began waits no longer).
constexpr uint64_t live_idle_limit_us = 1'000'000;
// Live, a run of device polls costs at least this much a poll, as a port read
// did on the PCs the drivers were written for, so that a count of polls
// covers at least that much time however fast the host is.
constexpr uint64_t live_poll_floor_us = 1;
// And once the run is this long, a poll sleeps until the next timed event
// when that comes within live_poll_sleep_us: the card event it waits for.
constexpr int live_polls_before_sleep = 32;
constexpr uint64_t live_poll_sleep_us = 2000;
// A pass loop shorter than this costs nothing on the live PC: a sleep would
// last longer than the pause, and no card here needs the time.
constexpr uint64_t live_pass_sleep_us = 1000;
// Longer than any time-out of the program: idling this long with the script
// spent ends the run.
constexpr uint64_t idle_end_us = 120'000'000;
// Service points without a key read after which a headless run counts as hung.
constexpr uint64_t stall_points = 100'000'000;
// A loop at work looks a few times between two pieces of work (a key test,
// the sti of a guarded read, a tick read or two before it takes the next
// byte); this many looks in a row with nothing done is a wait.
constexpr int passive_polls_before_idle = 6;

struct TimedEvent {
    uint64_t us;
    uint64_t seq;
    Event ev;
};

struct Later {
    bool operator()(const TimedEvent& a, const TimedEvent& b) const {
        return a.us != b.us ? a.us > b.us : a.seq > b.seq;
    }
};

struct WaitFd {
    int fd;
    void (*on_readable)(int fd);
};

struct ClockState {
    bool virt = true;
    uint64_t virtual_us = 0;
    timespec live_start{};
    std::priority_queue<TimedEvent, std::vector<TimedEvent>, Later> events;
    uint64_t seq = 0;
    bool in_service = false;
    uint64_t activity = 0;
    uint64_t busy = 0; // activity without the device polls
    int passive_run = 0;
    uint64_t idle_start = 0;
    uint64_t points_since_key = 0;
    uint64_t last_key_us = 0;
    uint64_t last_busy_us = 0; // the last port write, delay or busy loop
    bool ticks_looked = false; // the ticks or the shift state were read in this wait
    uint64_t last_poll_us = 0; // live: when the last device poll ended
};

ClockState clk;
// Kept across resets: they belong to modules, not to a run.
std::vector<void (*)()> hooks;
std::vector<WaitFd> wait_fds;

uint64_t live_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    int64_t s = t.tv_sec - clk.live_start.tv_sec;
    int64_t ns = t.tv_nsec - clk.live_start.tv_nsec;
    return static_cast<uint64_t>(s * 1000000 + ns / 1000);
}

int32_t ticks_at(uint64_t us) {
    return static_cast<int32_t>(static_cast<unsigned __int128>(us) * 1193182u /
                                (65536ull * 1000000ull));
}

// The first microsecond at which the tick count reaches t.
uint64_t tick_start(uint64_t t) {
    unsigned __int128 num = static_cast<unsigned __int128>(t) * 65536ull * 1000000ull;
    return static_cast<uint64_t>((num + 1193182u - 1) / 1193182u);
}

// Runs the timed events that are due and the service hooks, once: a service
// point reached from inside them only charges its time.
void run_due() {
    if (clk.in_service) return;
    if (!program_ending())
        if (int sig = term_take_end_signal()) program_end_on_signal(sig);
    struct Guard {
        Guard() { clk.in_service = true; }
        ~Guard() { clk.in_service = false; }
    } guard;
    while (!clk.events.empty() && clk.events.top().us <= now_us()) {
        Event ev = clk.events.top().ev;
        clk.events.pop();
        ev();
    }
    for (size_t i = 0; i < hooks.size(); i++)
        hooks[i]();
}

void check_stall() {
    if (++clk.points_since_key > stall_points && clk.virt && is_headless())
        throw ScriptEnd{"no key read for too long"};
}

// Virtual: time moves to target, running each event at its own time.
void advance_to(uint64_t target) {
    while (!clk.in_service && !clk.events.empty() && clk.events.top().us <= target) {
        clk.virtual_us = std::max(clk.virtual_us, clk.events.top().us);
        run_due();
    }
    clk.virtual_us = std::max(clk.virtual_us, target);
    run_due();
}

// Live: sleeps until input, the next event or at most timeout_us.
void sleep_poll(uint64_t timeout_us) {
    if (!clk.events.empty()) {
        uint64_t now = now_us();
        uint64_t next = clk.events.top().us;
        timeout_us = next <= now ? 0 : std::min(timeout_us, next - now);
    }
    term_refresh();
    std::vector<pollfd> fds;
    if (term_fd() >= 0) fds.push_back(pollfd{term_fd(), POLLIN, 0});
    for (const WaitFd& w : wait_fds)
        fds.push_back(pollfd{w.fd, POLLIN, 0});
    timespec ts{static_cast<time_t>(timeout_us / 1000000),
                static_cast<long>(timeout_us % 1000000) * 1000};
    int n = ppoll(fds.data(), fds.size(), &ts, nullptr);
    if (n > 0) {
        size_t i = 0;
        if (term_fd() >= 0 && fds[i++].revents) term_pump();
        std::vector<WaitFd> ready;
        for (const WaitFd& w : wait_fds)
            if (i < fds.size() && fds[i++].revents) ready.push_back(w);
        for (const WaitFd& w : ready)
            w.on_readable(w.fd);
    }
    term_pump();
    run_due();
}

// Live: how long an idle wait sleeps at most. A program that reads the ticks
// (or the shift state, which a console changes without a byte) wakes at the
// next tick; the terminal wakes it when a lone Esc or a held modifier is due.
uint64_t live_idle_timeout() {
    uint64_t now = now_us();
    uint64_t until = now + live_idle_limit_us;
    if (clk.ticks_looked)
        until = std::min(until, tick_start(static_cast<uint64_t>(ticks_at(now)) + 1));
    uint64_t term_at = term_wake_at();
    // Input that is due and still not decoded (a full key queue) is looked at
    // each millisecond, as before, not in a spin.
    until = std::min(until, term_at > now ? term_at : now + 1000);
    return until - now;
}

void live_wait_until(uint64_t deadline) {
    for (;;) {
        run_due();
        uint64_t now = now_us();
        if (now >= deadline) return;
        sleep_poll(deadline - now);
    }
}

// To the next timed event or the next tick, whichever comes first.
void virtual_jump() {
    uint64_t target = tick_start(static_cast<uint64_t>(ticks_at(clk.virtual_us)) + 1);
    if (!clk.events.empty()) target = std::min(target, clk.events.top().us);
    advance_to(target);
}

void end_if_idle_since(uint64_t since) {
    if (is_headless() && headless_script_spent() && !key_waiting_any() &&
        clk.virtual_us - since >= idle_end_us)
        throw ScriptEnd{"script spent"};
}

void activity() {
    clk.activity++;
    clk.busy++;
    clk.passive_run = 0;
    clk.ticks_looked = false;
    clk.last_busy_us = now_us();
}

// Live: a poll in a run of polls costs at least the floor; once the run is
// long, it sleeps until a timed event that is near (what the poll waits for).
void live_poll_cost() {
    if (clk.passive_run >= live_polls_before_sleep && !clk.events.empty() &&
        clk.events.top().us <= now_us() + live_poll_sleep_us) {
        sleep_poll(clk.events.top().us - std::min(clk.events.top().us, now_us()));
    } else if (clk.passive_run > 1) {
        while (live_us() < clk.last_poll_us + live_poll_floor_us) {
        }
    }
    clk.last_poll_us = live_us();
}

void wait_us(uint64_t us) {
    activity();
    if (clk.virt)
        advance_to(clk.virtual_us + us);
    else
        live_wait_until(now_us() + us);
}

} // namespace

void clock_reset(bool virtual_clock) {
    clk = ClockState{};
    clk.virt = virtual_clock;
    clock_gettime(CLOCK_MONOTONIC, &clk.live_start);
    // Live sleeps end when asked, not up to 50 us later: a card's next byte
    // is due 320 us after the last.
    if (!virtual_clock) prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

bool clock_is_virtual() {
    return clk.virt;
}

uint64_t now_us() {
    return clk.virt ? clk.virtual_us : live_us();
}

void clock_passive_point() {
    if (clk.passive_run++ == 0) clk.idle_start = now_us();
    if (clk.virt) clk.virtual_us += service_cost_us;
    run_due();
    check_stall();
}

void clock_poll_point() {
    clk.activity++;
    clock_passive_point();
    if (!clk.virt && !clk.in_service) live_poll_cost();
}

void clock_take_point() {
    service_point();
}

int clock_passive_run() {
    return clk.passive_run;
}
uint64_t clock_activity_serial() {
    return clk.activity;
}
uint64_t clock_busy_serial() {
    return clk.busy;
}

void clock_live_passive_wait() {
    clk.ticks_looked = true;
    if (!clk.virt && clk.passive_run >= passive_polls_before_idle) clock_idle_step();
}

void clock_idle_step() {
    if (clk.passive_run == 0) {
        clk.passive_run = 1;
        clk.idle_start = now_us();
    }
    if (!clk.virt) {
        sleep_poll(live_idle_timeout());
        return;
    }
    virtual_jump();
    end_if_idle_since(clk.idle_start);
}

void clock_spent_wait() {
    if (!clk.virt) return;
    virtual_jump();
    end_if_idle_since(std::max(clk.last_key_us, clk.last_busy_us));
}

void clock_wait_event(uint64_t deadline_us) {
    uint64_t now = now_us();
    if (now >= deadline_us || clk.in_service) return;
    if (!clk.virt) {
        sleep_poll(deadline_us - now);
        return;
    }
    uint64_t target = deadline_us;
    if (!clk.events.empty()) target = std::min(target, std::max(now, clk.events.top().us));
    advance_to(target);
}

void clock_note_key() {
    clk.points_since_key = 0;
    clk.idle_start = now_us();
    clk.last_key_us = clk.idle_start;
}

int32_t bios_ticks() {
    clock_passive_point();
    clk.ticks_looked = true;
    if (clk.passive_run >= passive_polls_before_idle) clock_idle_step();
    return ticks_at(now_us());
}

void delay_ms(unsigned ms) {
    wait_us(static_cast<uint64_t>(ms) * 1000);
}

void busy_loop(long iterations) {
    if (iterations <= 0) return;
    wait_us(static_cast<uint64_t>(iterations) * 1000000 / busy_loops_per_second);
}

void pass_loop(long passes) {
    if (passes <= 0) return;
    uint64_t us = static_cast<uint64_t>(passes) * 1000000 / pass_loops_per_second;
    if (clk.virt || us >= live_pass_sleep_us) {
        wait_us(us);
        return;
    }
    activity();
    run_due();
}

void service_point() {
    activity();
    if (clk.virt) clk.virtual_us += service_cost_us;
    run_due();
    check_stall();
    term_refresh_soon();
}

void idle_wait() {
    clock_idle_step();
}

void schedule_at(uint64_t us, Event ev) {
    clk.events.push(TimedEvent{us, clk.seq++, std::move(ev)});
}

void add_service_hook(void (*hook)()) {
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void remove_service_hook(void (*hook)()) {
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void add_wait_fd(int fd, void (*on_readable)(int fd)) {
    remove_wait_fd(fd);
    wait_fds.push_back(WaitFd{fd, on_readable});
}

void remove_wait_fd(int fd) {
    wait_fds.erase(std::remove_if(wait_fds.begin(), wait_fds.end(),
                                  [fd](const WaitFd& w) { return w.fd == fd; }),
                   wait_fds.end());
}

// The virtual PC's calendar starts at a fixed moment so that runs repeat.
DosDateTime dos_now() {
    std::time_t t;
    std::tm tm{};
    if (clk.virt) {
        t = 762516000 + static_cast<std::time_t>(clk.virtual_us / 1000000); // 1994-03-01 10:00
        gmtime_r(&t, &tm);
    } else {
        t = std::time(nullptr);
        localtime_r(&t, &tm);
    }
    return DosDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

} // namespace pc
