// The headless keyboard script: keys are released one at a time when the
// program is idle waiting for input or at their virtual time, and the run
// ends when the script is spent and the program idles on.
#include <gtest/gtest.h>

#include <string>

#include "harness/headless_pc.h"
#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "pc/ports.h"
#include "pc/process.h"

namespace {

using harness::HeadlessPc;

// A fresh machine for each test, with an empty script and virtual time. Tests that loop over cases
// call pc.reset() themselves to get the same start.
class ScriptTest : public ::testing::Test {
  protected:
    HeadlessPc pc;
};

// A blocking read counts as idling, so it releases the next key at once. Four keys need five
// reads, because F1 comes as 0 and then 59.
TEST_F(ScriptTest, BlockingReadsTakeKeysInOrder) {
    pc.keys("ab");
    pc.ext(pc::scan::f1);
    pc.key(13);
    std::string got;
    int status = pc.run([&] {
        for (int i = 0; i < 5; i++)
            got += std::to_string(pc::key_getch()) + " ";
    });
    EXPECT_EQ(status, HeadlessPc::returned);
    EXPECT_EQ(got, "97 98 0 59 13 ");
}

// A released key can be flushed, one still in the script cannot. The single empty test in the loop
// is too little to release x, and key_flush finds nothing to drop.
TEST_F(ScriptTest, AFlushBeforeReadingSwallowsNothing) {
    pc.keys("xy");
    int first = 0;
    pc.run([&] {
        while (pc::key_hit()) // a flush loop: finds nothing waiting
            pc::key_getch();
        pc::key_flush();
        first = pc::key_getch();
    });
    EXPECT_EQ(first, 'x');
    // Only y is left: the blocking read released x and no more.
    EXPECT_EQ(pc.keys_left(), 1);
}

// The third empty test in a row is taken as waiting and answers true itself. Testing again does
// not use up the key.
TEST_F(ScriptTest, KeyTestsReleaseAfterThreeEmptyTestsInARow) {
    pc.keys("k");
    EXPECT_FALSE(pc::key_hit());
    EXPECT_FALSE(pc::key_hit());
    EXPECT_TRUE(pc::key_hit());
    EXPECT_TRUE(pc::key_hit());
    EXPECT_EQ(pc::key_getch(), 'k');
}

// Work between two tests starts the count of empty tests afresh, so even 20 of them release
// nothing. Port accesses, pauses and port reads all count as work.
TEST_F(ScriptTest, ActivityBetweenKeyTestsHoldsKeysBack) {
    pc.keys("k");
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(pc::key_hit());
        pc::service_point(); // a port access: the program is busy
    }
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(pc::key_hit());
        pc::delay_ms(1);
    }
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(pc::key_hit());
        pc::clock_poll_point(); // a port read
    }
    EXPECT_EQ(pc.keys_left(), 1);
    // The last loop ended with a port read, so the full three tests are needed again.
    EXPECT_FALSE(pc::key_hit());
    EXPECT_FALSE(pc::key_hit());
    EXPECT_TRUE(pc::key_hit());
}

TEST_F(ScriptTest, KeysComeOneAtATime) {
    pc.keys("abc");
    // Ends on the third test, which releases a; b and c stay in the script.
    while (!pc::key_hit()) {
    }
    EXPECT_EQ(pc.keys_left(), 2);
    EXPECT_EQ(pc::key_getch(), 'a');
    // One empty test after a is taken does not bring b.
    EXPECT_FALSE(pc::key_hit());
    EXPECT_EQ(pc.keys_left(), 2);
}

// The service point after each test keeps the program busy, so no key would come by idling. This
// one is due by the clock, and the loop must see it within 100 microseconds of its time.
TEST_F(ScriptTest, TimedKeyArrivesWhileTheProgramIsBusy) {
    pc.key_at(2'000'000, 27);
    uint64_t seen_at = 0;
    int status = pc.run([&] {
        while (!pc::key_hit())
            pc::service_point();
        seen_at = pc::now_us();
    });
    EXPECT_EQ(status, HeadlessPc::returned);
    EXPECT_GE(seen_at, 2'000'000u);
    EXPECT_LT(seen_at, 2'000'100u);
    EXPECT_EQ(pc::key_getch(), 27);
}

// The first read moves virtual time on to the moment the key is due. The second finds the scan
// code already there and takes hardly any time.
TEST_F(ScriptTest, TimedExtendedKey) {
    pc.key_at(10'000, pc::ext_key(pc::scan::down));
    EXPECT_EQ(pc::key_getch(), 0);
    EXPECT_EQ(pc::key_getch(), pc::scan::down);
    EXPECT_GE(pc::now_us(), 10'000u);
    EXPECT_LT(pc::now_us(), 10'010u);
}

// The bodies never return, so run can come back only because the idle limit of 120 virtual seconds
// ends them. The cases are different ways of waiting, and all must end within a second after the
// limit.
TEST_F(ScriptTest, SpentScriptEndsTheRun) {
    struct Case {
        const char* name;
        void (*body)();
    };
    const Case cases[] = {
        {"blocking reads",
         [] {
             for (;;)
                 pc::key_getch();
         }},
        {"key tests",
         [] {
             for (;;)
                 if (pc::key_hit()) pc::key_getch();
         }},
        {"key tests and tick reads",
         [] {
             for (;;)
                 if (pc::key_hit())
                     pc::key_getch();
                 else
                     pc::bios_ticks();
         }},
        {"key tests between port reads",
         [] {
             for (;;) {
                 pc::clock_poll_point();
                 if (pc::key_hit()) pc::key_getch();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also puts the clock back, which the absolute time limits below rely on in the second and
        // later cases.
        pc.reset();
        pc.key_at(1000, 'z'); // a timed key reaches even the busy loop
        EXPECT_EQ(pc.run(c.body), HeadlessPc::script_ended);
        EXPECT_GE(pc.now_us(), 120'000'000u);
        EXPECT_LT(pc.now_us(), 121'000'000u);
    }
}

// With the script spent, key tests between pieces of work are not a wait:
// a reply read from a receive ring goes at the program's pace, not a byte a
// tick.
TEST_F(ScriptTest, SpentScriptKeyTestsBetweenWorkDoNotJump) {
    // With nothing in the script, an idle program has its time moved on in jumps. Work between key
    // tests must prevent that, or a program reading bytes would see its own time-outs run out.
    struct Case {
        const char* name;
        void (*work)();
    };
    const Case cases[] = {
        {"bytes taken", [] { pc::clock_take_point(); }},
        {"port writes", [] { pc::service_point(); }},
        {"short pauses", [] { pc::pass_loop(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.reset();
        int status = pc.run([&] {
            for (int i = 0; i < 2000; i++) {
                pc::clock_poll_point(); // the sti of a guarded read
                if (pc::key_hit()) pc::key_getch();
                c.work();
            }
        });
        EXPECT_EQ(status, HeadlessPc::returned) << pc.end_reason();
        // Allows under 10 microseconds a round for 2000 rounds. A jump of one timer tick, about 55
        // ms, in each round would add up to some 110 seconds.
        EXPECT_LT(pc.now_us(), 20'000u);
    }
}

// The idle limit counts from the last piece of work, not from the start of the run. After 1000
// bytes the loop does the same tests and polls without taking anything, which is a wait.
TEST_F(ScriptTest, SpentScriptEndsTheRunOnceTheBytesStop) {
    // Declared outside the body so that its value is still there after the run has been ended from
    // within the endless loop.
    uint64_t last_byte_at = 0;
    int status = pc.run([&] {
        for (int taken = 0;; taken++) {
            pc::clock_poll_point();
            if (pc::key_hit()) pc::key_getch();
            if (taken < 1000) {
                pc::clock_take_point();
                last_byte_at = pc::now_us();
            }
        }
    });
    EXPECT_EQ(status, HeadlessPc::script_ended);
    EXPECT_LT(last_byte_at, 10'000u);
    EXPECT_GE(pc.now_us(), last_byte_at + 120'000'000u);
    EXPECT_LT(pc.now_us(), last_byte_at + 121'000'000u);
}

TEST_F(ScriptTest, BusyProgramRunsOnAfterTheScriptIsSpent) {
    // Port writes and pauses for 200 s, testing for Esc all along.
    int status = pc.run([] {
        // Runs well past the 120 seconds that end an idle program. Four tests in a row are enough
        // to look like a wait, but the port write and the pause in each round show that work goes
        // on.
        while (pc::now_us() < 200'000'000) {
            pc::service_point();
            pc::delay_ms(5);
            for (int i = 0; i < 4; i++)
                if (pc::key_hit()) pc::key_getch();
        }
    });
    EXPECT_EQ(status, HeadlessPc::returned) << pc.end_reason();
}

// A script with a key still to come is not spent, so the idle limit does not apply yet. After the
// time-out the blocking read waits about 170 more seconds, longer than that limit, and still gets
// its key.
TEST_F(ScriptTest, TimeOutsShorterThanTheIdleLimitStillRun) {
    // A key wait with its own time-out of 30 seconds, then a blocking read.
    pc.key_at(200'000'000, 'q');
    bool timed_out = false;
    int got = 0;
    int status = pc.run([&] {
        // At 18.2 ticks a second, 546 ticks are 30 seconds.
        int32_t end = pc::bios_ticks() + 546;
        while (!pc::key_hit())
            if (pc::bios_ticks() > end) {
                timed_out = true;
                break;
            }
        got = pc::key_getch(); // the timed key is still to come
    });
    EXPECT_EQ(status, HeadlessPc::returned) << pc.end_reason();
    EXPECT_TRUE(timed_out);
    EXPECT_EQ(got, 'q');
    EXPECT_GE(pc.now_us(), 200'000'000u);
    EXPECT_LT(pc.now_us(), 200'000'010u);
}

// A shift change is an entry of the script in its own right and takes effect together with the
// next key released. It is already in force when the 0 of the extended key is read, and it stays
// while the scan code is read.
TEST_F(ScriptTest, ShiftStateChangesWithTheNextRelease) {
    pc.shift(pc::shift_right);
    pc.ext(pc::scan::down);
    pc.shift(pc::shift_left | pc::shift_right);
    pc.ext(pc::scan::up);
    pc.shift(0);
    // Nothing has been released yet, so the first change does not show.
    EXPECT_EQ(pc::key_shift_state(), 0);
    EXPECT_EQ(pc::key_getch(), 0);
    EXPECT_EQ(pc::key_shift_state(), pc::shift_right);
    EXPECT_EQ(pc::key_getch(), pc::scan::down);
    EXPECT_EQ(pc::key_getch(), 0);
    EXPECT_EQ(pc::key_shift_state(), pc::shift_left | pc::shift_right);
    EXPECT_EQ(pc::key_getch(), pc::scan::up);
    // The last change comes by itself when the program idles on key tests.
    bool hit = false;
    // Three empty tests release the change as they would a key, but there is no key with it, so
    // all of them answer false.
    for (int i = 0; i < 3; i++)
        hit = hit || pc::key_hit();
    EXPECT_FALSE(hit);
    EXPECT_EQ(pc::key_shift_state(), 0);
    EXPECT_EQ(pc.keys_left(), 0);
}

// No key is tested or read until the end, so these changes can arrive only by virtual time, which
// the tick reads move on.
TEST_F(ScriptTest, TimedShiftChangesReachALoopThatOnlyReadsTheShiftState) {
    // Left Shift pressed at 1 s and let go at 3 s, while the program holds a
    // note for half a second or as long as Left Shift is down.
    pc.shift_at(1'000'000, pc::shift_left);
    pc.shift_at(3'000'000, 0);
    uint64_t pressed_at = 0, ended_at = 0;
    int status = pc.run([&] {
        while (!(pc::key_shift_state() & pc::shift_left))
            pc::bios_ticks();
        pressed_at = pc::now_us();
        // Nine ticks are about half a second, so the deadline falls near 1.5 s. Shift is held
        // until 3 s, and it is the release that ends the loop.
        int32_t deadline = pc::bios_ticks() + 9;
        while (pc::bios_ticks() <= deadline || (pc::key_shift_state() & pc::shift_left)) {
        }
        ended_at = pc::now_us();
        // With the script spent, this blocking read ends the run.
        for (;;)
            pc::key_getch();
    });
    EXPECT_EQ(status, HeadlessPc::script_ended);
    EXPECT_GE(pressed_at, 1'000'000u);
    EXPECT_LT(pressed_at, 1'000'100u);
    EXPECT_GE(ended_at, 3'000'000u);
    EXPECT_LT(ended_at, 3'000'100u);
    EXPECT_EQ(pc.keys_left(), 0);
}

// Counts handler calls for the test below, which sets it to 0 before each case.
int break_calls = 0;
// A result other than 0 lets the program go on.
int handler_go_on() {
    break_calls++;
    return 1;
}
// Reads its answer from the same script as the program, so the answer has to stand before the
// program's own keys. Y or y gives 0, which ends the program.
int handler_asks() {
    break_calls++;
    int c = pc::key_getch();
    return c != 'Y' && c != 'y';
}

// The break is acted on inside key_getch, before it returns a key. With "nz" the handler takes n
// and the program gets z. When the program is ended the read never returns, so got keeps its 0 and
// run gives status 1.
TEST_F(ScriptTest, CtrlBreakRunsTheHandlerAtTheNextKeyboardServicePoint) {
    struct Case {
        const char* name;
        pc::BreakHandler handler;
        std::string keys_after;
        int status;
        int got;
    };
    const Case cases[] = {
        {"handler goes on", handler_go_on, "x", HeadlessPc::returned, 'x'},
        {"handler asks, no", handler_asks, "nz", HeadlessPc::returned, 'z'},
        {"handler asks, yes", handler_asks, "Y", 1, 0},
        {"no handler ends the program", nullptr, "x", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.reset();
        break_calls = 0;
        // Comes after the reset, so that each case runs with its own handler; null stands for
        // none.
        pc::set_break_handler(c.handler);
        pc.ctrl_break();
        pc.keys(c.keys_after);
        int got = 0;
        EXPECT_EQ(pc.run([&] { got = pc::key_getch(); }), c.status);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(break_calls, c.handler ? 1 : 0);
    }
}

// The pushed-back key is there at once, without three empty tests, and comes before the script's
// keys. The refused z must not replace the a.
TEST_F(ScriptTest, PushBackIsOneKey) {
    pc.keys("b");
    pc::key_ungetch('a');
    pc::key_ungetch('z'); // a second one is refused
    EXPECT_TRUE(pc::key_hit());
    EXPECT_EQ(pc::key_getch(), 'a');
    EXPECT_EQ(pc::key_getch(), 'b');
}

// After the 0 of F2 its scan code is still waiting. The flush must drop it, or the next read would
// take it for a plain character. The q has not been released yet and survives.
TEST_F(ScriptTest, FlushDropsQueuedKeysAndAHalfReadExtendedKey) {
    pc.ext(pc::scan::f2);
    pc.keys("q");
    EXPECT_EQ(pc::key_getch(), 0);
    pc::key_flush();
    EXPECT_EQ(pc::key_getch(), 'q');
}

// The same machine runs four programs in turn, so an exit or abort must leave it fit for another
// run. The status given to dos_exit comes back from run unchanged, and an abort gives 3 and puts
// its message on the screen.
TEST_F(ScriptTest, ProgramEndsUnwindWithTheirStatus) {
    EXPECT_EQ(pc.run([] { pc::dos_exit(7); }), 7);
    EXPECT_EQ(pc.end_reason(), "exit");
    EXPECT_EQ(pc.run([] { pc::dos_abort(); }), 3);
    EXPECT_TRUE(pc.screen_has("Abnormal program termination"));
    EXPECT_EQ(pc.run([] {}), HeadlessPc::returned);
}

} // namespace
