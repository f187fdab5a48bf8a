// The virtual clock: ticks, delays, counted busy loops, service points and
// idle waits that jump to the next timed event.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/keyboard.h"
#include "pc/pc_internal.h"
#include "pc/ports.h"

namespace {

using harness::HeadlessPc;

class ClockTest : public ::testing::Test {
  protected:
    HeadlessPc pc;
};

// The first microsecond of tick t.
uint64_t tick_start(uint64_t t) {
    return (t * 65536ull * 1000000ull + 1193181) / 1193182;
}

TEST_F(ClockTest, TicksFollowVirtualTime) {
    struct Case {
        unsigned delay_ms;
        int32_t ticks;
    };
    // Cumulative delays; 18.2065 ticks a second, and no wrap at midnight.
    const Case cases[] = {{0, 0}, {54, 0}, {1, 1}, {945, 18}, {9000, 182}, {90'000'000, 1638768}};
    for (const Case& c : cases) {
        pc::delay_ms(c.delay_ms);
        uint64_t now = pc::now_us();
        EXPECT_EQ(pc::bios_ticks(), c.ticks) << "at " << now << " us";
    }
}

TEST_F(ClockTest, DelaysAndBusyLoopsCharge) {
    struct Case {
        const char* name;
        long delay_ms, loops, passes;
        uint64_t us;
    };
    const Case cases[] = {
        {"delay 1000 ms", 1000, 0, 0, 1'000'000},
        {"delay 0", 0, 0, 0, 0},
        {"7000 iterations are a second", 0, 7000, 0, 1'000'000},
        {"700 iterations", 0, 700, 0, 100'000},
        {"one iteration", 0, 1, 0, 142},
        {"negative count costs nothing", 0, -5, 0, 0},
        // The drivers' short pauses are not the message timing's busy loop.
        {"1000 passes are a millisecond", 0, 0, 1000, 1000},
        {"one pass", 0, 0, 1, 1},
        {"negative passes cost nothing", 0, 0, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.reset();
        if (c.delay_ms) pc::delay_ms(static_cast<unsigned>(c.delay_ms));
        if (c.loops) pc::busy_loop(c.loops);
        if (c.passes) pc::pass_loop(c.passes);
        EXPECT_EQ(pc::now_us(), c.us);
    }
}

TEST_F(ClockTest, PassLoopRunsTheEventsOnTheWay) {
    uint64_t ran_at = 0;
    pc::schedule_at(400, [&] { ran_at = pc::now_us(); });
    pc::pass_loop(1000);
    EXPECT_EQ(ran_at, 400u);
    EXPECT_EQ(pc::now_us(), 1000u);
}

TEST_F(ClockTest, ServicePointCostsAMicrosecond) {
    for (int i = 0; i < 250; i++)
        pc::service_point();
    EXPECT_EQ(pc::now_us(), 250u);
}

TEST_F(ClockTest, IdleWaitJumpsToTheNextEventOrTick) {
    bool ran = false;
    pc::schedule_at(5000, [&] { ran = true; });
    pc::idle_wait();
    EXPECT_TRUE(ran);
    EXPECT_EQ(pc::now_us(), 5000u);
    pc::idle_wait(); // nothing scheduled: the next tick
    EXPECT_EQ(pc::now_us(), tick_start(1));
    EXPECT_EQ(pc::bios_ticks(), 1);
}

TEST_F(ClockTest, EventsRunInTimeOrderAtTheirOwnTime) {
    std::vector<std::pair<int, uint64_t>> seen;
    for (int t : {300, 100, 200, 100})
        pc::schedule_at(t, [&seen, t] { seen.push_back({t, pc::now_us()}); });
    pc::delay_ms(1);
    std::vector<std::pair<int, uint64_t>> want = {{100, 100}, {100, 100}, {200, 200}, {300, 300}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(pc::now_us(), 1000u);
}

int hook_calls = 0;
void count_hook() {
    hook_calls++;
}

TEST_F(ClockTest, ServiceHooksRunAtServicePoints) {
    hook_calls = 0;
    pc::add_service_hook(count_hook);
    pc::add_service_hook(count_hook); // not twice
    pc::service_point();
    pc::bios_ticks();
    EXPECT_EQ(hook_calls, 2);
    pc::remove_service_hook(count_hook);
    pc::service_point();
    EXPECT_EQ(hook_calls, 2);
}

TEST_F(ClockTest, RepeatedTickReadsJumpInsteadOfCounting) {
    int reads = 0;
    while (pc::bios_ticks() < 182)
        reads++;
    EXPECT_LT(reads, 1000);
    EXPECT_GE(pc::now_us(), tick_start(182));
    EXPECT_LT(pc::now_us(), tick_start(183));
}

TEST_F(ClockTest, PortPollsBetweenTickReadsStillJump) {
    int turns = 0;
    while (pc::bios_ticks() < 18) {
        pc::clock_poll_point();
        turns++;
    }
    EXPECT_LT(turns, 200);
    pc::service_point(); // a port write: something happened
    int32_t t = pc::bios_ticks();
    EXPECT_EQ(pc::bios_ticks(), t) << "one read after activity does not jump";
}

TEST_F(ClockTest, VirtualCalendarIsFixed) {
    pc::delay_ms(61'000);
    pc::DosDateTime t = pc::dos_now();
    EXPECT_EQ(t.year, 1994);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.second, 1);
}

// The live clock: waits take real time and sleep rather than spin.
TEST(LiveClockTest, WaitsSleep) {
    harness::HeadlessPc hpc;
    pc::clock_reset(false);
    std::clock_t cpu0 = std::clock();
    auto t0 = std::chrono::steady_clock::now();
    pc::delay_ms(40);
    pc::busy_loop(280);            // 40 ms
    while (pc::bios_ticks() < 3) { // until about 165 ms
    }
    double real_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    pc::clock_reset(true);
    EXPECT_GE(real_ms, 160.0);
    EXPECT_LT(cpu_ms, real_ms / 4) << "the waits spun";
}

// A driver's short pause costs no sleep on the live PC; a long one sleeps.
TEST(LiveClockTest, OnlyLongPassLoopsSleep) {
    harness::HeadlessPc hpc;
    pc::clock_reset(false);
    auto ms_since = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; i++)
        pc::pass_loop(100); // 20 ms if each slept
    double short_ms = ms_since(t0);
    t0 = std::chrono::steady_clock::now();
    pc::pass_loop(30'000);
    double long_ms = ms_since(t0);
    pc::clock_reset(true);
    EXPECT_LT(short_ms, 10.0);
    EXPECT_GE(long_ms, 30.0);
}

// Wait loops of the live PC sleep in poll() instead of spinning, whatever
// else they look at on each turn.
TEST(LiveClockTest, WaitLoopsSleep) {
    struct Case {
        const char* name;
        void (*turn)();
    };
    const Case cases[] = {
        {"key tests", [] { pc::key_hit(); }},
        {"key tests between port reads",
         [] {
             pc::port_in(0x331);
             pc::key_hit();
         }},
        {"tick reads between port reads",
         [] {
             pc::port_in(0x331);
             pc::bios_ticks();
         }},
        {"shift-state reads", [] { pc::key_shift_state(); }},
    };
    harness::HeadlessPc hpc;
    pc::set_headless(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::clock_reset(false);
        std::clock_t cpu0 = std::clock();
        while (pc::now_us() < 100'000)
            c.turn();
        double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        EXPECT_LT(cpu_ms, 25.0) << "the loop spun";
    }
    pc::set_headless(true);
    hpc.reset();
}

// A driver that counts polls while a card does its work (the Sound Blaster's
// test interrupt comes 2.8 ms after the driver starts counting 65536 polls)
// must find the count covering the card's time however fast the host: a run
// of port reads costs the live PC at least a microsecond a read.
TEST(LiveClockTest, ARunOfPortPollsCoversAMicrosecondAPoll) {
    harness::HeadlessPc hpc;
    pc::clock_reset(false);
    constexpr int polls = 20'000;
    uint64_t t0 = pc::now_us();
    for (int n = 0; n < polls; ++n)
        pc::port_in(0x22E);
    uint64_t took = pc::now_us() - t0;
    pc::clock_reset(true);
    EXPECT_GE(took, static_cast<uint64_t>(polls));
}

// An idle wait sleeps until the next thing the program can see: a loop of
// key tests with nothing to come wakes about once a second, a loop that reads
// the ticks once a tick, and a timed event ends the sleep when it falls due.
TEST(LiveClockTest, IdleWaitsWakeOnlyForWhatTheProgramCanSee) {
    auto wakeups = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nvcsw + u.ru_nivcsw;
    };
    harness::HeadlessPc hpc;
    pc::set_headless(false);
    pc::clock_reset(false);
    long w0 = wakeups();
    while (pc::now_us() < 1'500'000)
        pc::key_hit();
    long key_wakeups = wakeups() - w0;
    uint64_t t0 = pc::now_us();
    w0 = wakeups();
    int32_t start = pc::bios_ticks();
    while (pc::bios_ticks() < start + 10) {
    }
    long tick_wakeups = wakeups() - w0;
    uint64_t tick_us = pc::now_us() - t0;
    bool fired = false;
    uint64_t due = pc::now_us() + 300'000;
    pc::schedule_at(due, [&fired] { fired = true; });
    while (!fired)
        pc::key_hit();
    uint64_t late_us = pc::now_us() - due;
    pc::clock_reset(true);
    pc::set_headless(true);
    hpc.reset();
    EXPECT_LE(key_wakeups, 10) << "key tests over 1.5 s";
    EXPECT_LE(tick_wakeups, 25) << "ten ticks";
    EXPECT_LT(tick_us, 700'000u) << "the tick reads saw each tick";
    EXPECT_LT(late_us, 50'000u) << "the event ended the sleep";
}

} // namespace
