// Message timing against the virtual clock.
#include "harness/headless_pc.h"
#include "pc/clock.h"
#include "shell/msgtime.h"
#include <gtest/gtest.h>

namespace {

class MsgTimeTest : public ::testing::Test {
  protected:
    void SetUp() override { msgtime_reset(); }
    // Virtual microseconds that cdelay(n) takes.
    uint64_t wait_of(int16_t n) {
        uint64_t t0 = pc::now_us();
        cdelay(n);
        return pc::now_us() - t0;
    }
    harness::HeadlessPc pc_;
};

constexpr uint64_t one_loop_us = 1000000 / pc::busy_loops_per_second;

TEST_F(MsgTimeTest, ParameterTenSetsTheUnit) {
    struct Case {
        int32_t par10_before; // the setting already made
        int32_t par10;
        int16_t units;
        uint64_t wait_us;
    } cases[] = {
        {10, 10, 1000, 1000000},   // the normal timing: 1000 units a second
        {10, 10, 5000, 5000000},   // above 3276 units the wait still grows
        {10, 100, 5000, 50000000}, // and above 32767 in the product
        {20, 0, 1000, 2000000},    // 0 keeps the unit that was set
        {10, 1, 32767, 3276700},
        {10, -1, 1000, 700 * one_loop_us},
        {10, -2000, 5000, 7000000ull * 1000000 / pc::busy_loops_per_second},
        {10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        set_msg_timing(c.par10_before);
        set_msg_timing(c.par10);
        EXPECT_NEAR((double)wait_of(c.units), (double)c.wait_us, 1000.0)
            << c.par10 << " " << c.units;
    }
}

TEST_F(MsgTimeTest, NegativeArgumentsSetTheUnitWithoutWaiting) {
    EXPECT_EQ(msg_time.delay_scale, 10);
    EXPECT_EQ(msg_time.delay_loops, 0);
    EXPECT_LT(wait_of(-20), 1000u);
    EXPECT_EQ(msg_time.delay_scale, 20);
    EXPECT_NEAR((double)wait_of(1000), 2000000.0, 1000.0);
    EXPECT_LT(wait_of(-15002), 1000u);
    EXPECT_EQ(msg_time.delay_loops, 1400);
    EXPECT_EQ(msg_time.delay_scale, 20); // unchanged by the loop setting
    // 500 units: 1400 * 500 / 1000 + 1 iterations and no timed delay.
    EXPECT_NEAR((double)wait_of(500), 701.0 * 1000000 / pc::busy_loops_per_second, 200.0);
    EXPECT_LT(wait_of(-10), 1000u);
    EXPECT_EQ(msg_time.delay_loops, 0);
    EXPECT_EQ(msg_time.delay_scale, 10);
    EXPECT_LT(wait_of(-32768), 1000u);
    EXPECT_EQ(msg_time.delay_loops, 17768 * 700);
}

} // namespace
