// System Exclusive framing: lengths, the filter, Esc, time-out, stray bytes.
#include "device_fixture.h"
#include "pc/keyboard.h"
#include "pc/mpu401.h"

namespace {

class SysexTest : public DeviceTest {
  protected:
    uint8_t buf[64];
    void SetUp() override {
        DeviceTest::SetUp();
        midi_io(1);
        std::fill(std::begin(buf), std::end(buf), 0xAA);
    }
    int16_t receive(int16_t limit) {
        return run_code([&] { return sys_excl_in(buf, limit); });
    }
    Bytes got(int16_t last) const { return Bytes(buf, buf + last + 1); }
};

Bytes message_of(size_t n) {
    Bytes m(n, 0x11);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

} // namespace

TEST_F(SysexTest, LimitIsTheHighestIndex) {
    from_instrument(message_of(16));
    EXPECT_EQ(receive(15), 15);
    from_instrument(message_of(17));
    EXPECT_EQ(receive(15), sx_too_long);
    EXPECT_EQ(buf[15], 0xF7);
    EXPECT_EQ(buf[16], 0xAA) << "nothing written past the limit";
}

TEST_F(SysexTest, FilterDropsChannelMessagesWithOneWarning) {
    Bytes m{0xF0, 0x7E, 0x00, 0xB0, 0x07, 0x64, 0x06, 0x02, 0xF7};
    from_instrument(m);
    hpc.key_at(pc::now_us() + 3500000, ' '); // after the warning's pause of 3000 units
    std::string during;
    pc::schedule_at(pc::now_us() + 3200000, [&] { during = hpc.screen(); });
    EXPECT_EQ(receive(-17), 5);
    EXPECT_NE(during.find("Undesired MIDI data in LOOP!\nCheck MIDI IN for B0 (hex)\nExpect "
                          "Problems. Last Warning!\nPress Any Key"),
              std::string::npos)
        << during;
    EXPECT_EQ(got(5), (Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7}));
    // the warning clears the screen again when its key has come
    EXPECT_TRUE(screen_has("Wait.. or ESC to ABORT")) << hpc.screen();
    EXPECT_EQ(hpc.keys_left(), 0);
    EXPECT_EQ(sysex.loop_warning_shown, 1);
    pc::con_clrscr();
    from_instrument(m);
    EXPECT_EQ(receive(-17), 5);
    EXPECT_FALSE(screen_has("Undesired")) << "the warning is shown once a run";
}

TEST_F(SysexTest, FilterCases) {
    sysex.loop_warning_shown = 1;
    struct Case {
        const char* what;
        Bytes in;
        int16_t limit;
        Bytes out;
    } cases[] = {
        {"second F0 dropped", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, -17, {0xF0, 0x01, 0x02, 0xF7}},
        {"second F0 kept without the filter",
         {0xF0, 0x01, 0xF0, 0x02, 0xF7},
         17,
         {0xF0, 0x01, 0xF0, 0x02, 0xF7}},
        {"timing clock ends the dropping",
         {0xF0, 0x01, 0x90, 0xF8, 0x3C, 0x40, 0xF7},
         -17,
         {0xF0, 0x01, 0x3C, 0x40, 0xF7}},
        {"program change two bytes",
         {0xF0, 0x01, 0xC0, 0x05, 0x02, 0xF7},
         -17,
         {0xF0, 0x01, 0x02, 0xF7}},
        {"song position three bytes",
         {0xF0, 0x01, 0xF2, 0x01, 0x02, 0x03, 0xF7},
         -17,
         {0xF0, 0x01, 0x03, 0xF7}},
    };
    for (const Case& c : cases) {
        from_instrument(c.in);
        int16_t r = receive(c.limit);
        ASSERT_EQ(r, static_cast<int16_t>(c.out.size() - 1)) << c.what;
        EXPECT_EQ(got(r), c.out) << c.what;
    }
}

TEST_F(SysexTest, EscWhileWaitingForTheStart) {
    esc_after_us(5000);
    EXPECT_EQ(receive(-17), sx_esc);
    EXPECT_EQ(buf[0], 0xF0);
    EXPECT_EQ(buf[1], 0xF7);
}

TEST_F(SysexTest, EscAfterFiveBytes) {
    from_instrument({0xF0, 1, 2, 3, 4});
    esc_after_us(100000);
    EXPECT_EQ(receive(-17), sx_esc);
    EXPECT_EQ(got(4), (Bytes{0xF0, 1, 2, 3, 0xF7}));
}

TEST_F(SysexTest, TimeOutAfterTwiceTheSettingInTicks) {
    int32_t t0 = hpc.ticks();
    EXPECT_EQ(receive(-17), sx_timeout);
    EXPECT_EQ(got(1), (Bytes{0xF0, 0xF7}));
    int32_t spent = hpc.ticks() - t0;
    EXPECT_GE(spent, 2 * wait_setting);
    EXPECT_LE(spent, 2 * wait_setting + 3);
}

TEST_F(SysexTest, StrayByteIsReportedThenTheMessageTaken) {
    from_instrument({0x42, 0xF0, 0x7E, 0xF7});
    hpc.keys(" ");
    EXPECT_EQ(receive(-17), 2);
    EXPECT_TRUE(screen_has("First not F0 !")) << hpc.screen();
    EXPECT_TRUE(screen_has(" = 42 (hex)"));
    EXPECT_EQ(hpc.keys_left(), 0);
}

// A run of stray bytes is reported once, and the time the report waits for
// its key is not counted against the reply time-out: the message that comes
// after the key, past the deadline the receive began with, is taken.
TEST_F(SysexTest, StrayRunIsReportedOnceAndItsKeyWaitIsNotTheInstruments) {
    from_instrument({0x42, 0x43, 0x44, 0x45});
    uint64_t later = pc::now_us() + 3000000;
    hpc.key_at(later, ' ');
    inst.send_now({0xF0, 0x7E, 0xF7}, later + 200000);
    EXPECT_EQ(receive(-17), 2);
    std::string screen = hpc.screen();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '!'), 2)
        << "one \"First not F0 !\" and one \"Midi Error!\"\n"
        << screen;
    EXPECT_TRUE(screen_has(" = 42 (hex)"));
    EXPECT_EQ(hpc.keys_left(), 0);
}

// What an earlier exchange left, up to the first F0, is dropped without a
// report when a new exchange begins.
TEST_F(SysexTest, NewExchangeDropsWhatWasLeftQuietly) {
    from_instrument({0x03, 0x04, 0xF7, 0x05, 0xF0, 0x06, 0xF7});
    run_code([] {
        sysex_new_exchange();
        return 0;
    });
    EXPECT_EQ(receive(-17), 2);
    EXPECT_EQ(buf[1], 0x06);
    EXPECT_FALSE(screen_has("First not F0")) << hpc.screen();
}

// Settling waits for the line to be quiet: data bytes keep it busy (within
// one reply time-out), a clock that never stops does not, nor does a key.
TEST_F(SysexTest, SettleWaitsForQuietButNotForAClock) {
    auto settle = [&] {
        int32_t t0 = hpc.ticks();
        run_code([] {
            sysex_settle();
            return 0;
        });
        return hpc.ticks() - t0;
    };
    from_instrument(Bytes(700, 0x11)); // about 0.22 s, 4 ticks
    int32_t busy = settle();
    EXPECT_GE(busy, 6);
    EXPECT_LE(busy, 9);
    from_instrument(Bytes(6000, 0x11));
    EXPECT_LE(settle(), 2 * wait_setting + 1) << "at most one reply time-out";
    midi_flush();
    advance_us(2000000);
    from_instrument(Bytes(4000, 0xF8));
    EXPECT_LE(settle(), 3) << "timing clock bytes";
    hpc.key_at(pc::now_us() + 1000, 27);
    from_instrument(Bytes(3000, 0x11));
    EXPECT_LE(settle(), 1) << "a key waiting";
    EXPECT_EQ(hpc.keys_left(), 0);
    EXPECT_EQ(run_code([] { return static_cast<int16_t>(pc::key_hit()); }), 1)
        << "left for the send";
}

TEST_F(SysexTest, OverrunWhileWaitingForTheStart) {
    from_instrument(Bytes(2100, 0x01));
    advance_us(2100 * 320 + 1000);
    EXPECT_EQ(receive(-17), sx_overrun);
    EXPECT_EQ(got(1), (Bytes{0xF0, 0xF7}));
}

// The rest of a message whose receive stopped early is dropped without a
// report, within the deadline; other stray bytes still get the report.
TEST_F(SysexTest, RestOfACutMessageIsDroppedQuietly) {
    from_instrument(message_of(30));
    EXPECT_EQ(receive(-9), sx_too_long);
    from_instrument({0xF0, 0x05, 0xF7});
    EXPECT_EQ(receive(-17), 2);
    EXPECT_FALSE(screen_has("First not F0")) << hpc.screen();

    from_instrument({0xF0, 0x01, 0x02}); // cut short: its end never comes
    EXPECT_EQ(receive(-17), sx_timeout);
    from_instrument({0x03, 0x04, 0xF7, 0xF0, 0x06, 0xF7});
    EXPECT_EQ(receive(-17), 2);
    EXPECT_EQ(buf[1], 0x06);
    EXPECT_FALSE(screen_has("First not F0"));

    from_instrument({0x33, 0xF0, 0x07, 0xF7});
    hpc.keys(" ");
    EXPECT_EQ(receive(-17), 2);
    EXPECT_TRUE(screen_has(" = 33 (hex)")) << "a stray byte after a whole message";
}

TEST_F(SysexTest, DroppingTheRestKeepsEscAndTheDeadline) {
    Bytes unended = message_of(30);
    unended.pop_back(); // no F7 follows
    from_instrument(unended);
    EXPECT_EQ(receive(-9), sx_too_long);
    from_instrument(Bytes(40, 0x11));
    int32_t t0 = hpc.ticks();
    EXPECT_EQ(receive(-17), sx_timeout);
    EXPECT_LE(hpc.ticks() - t0, 2 * wait_setting + 3);
    from_instrument(Bytes(400, 0x11));
    esc_after_us(1000);
    EXPECT_EQ(receive(-17), sx_esc);
}

TEST_F(SysexTest, SendStopsAtTheFirstF7) {
    const uint8_t m[] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7, 0x99, 0x98};
    EXPECT_EQ(run_code([&] { return sys_excl_out(m); }), 0);
    advance_us(10000);
    ASSERT_EQ(inst.log.size(), 1u);
    EXPECT_EQ(inst.log[0].bytes, Bytes(m, m + 6));
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 1u);
}

TEST_F(SysexTest, EscWhileSendingEndsTheMessage) {
    const uint8_t m[] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    hpc.key_at(pc::now_us(), 27);
    advance_us(10);
    EXPECT_EQ(run_code([&] { return sys_excl_out(m); }), sx_esc);
    advance_us(10000);
    EXPECT_TRUE(inst.log.empty()) << "the lone F7 makes no message";
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 0u);
}

// A port that refuses every byte: the send waits (other keys are ignored)
// until Esc, then offers the F7 a hundred times and gives up.
TEST_F(SysexTest, RefusingPortWaitsForEsc) {
    const uint8_t m[] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    pc::mpu401_faults().busy = true;
    uint64_t t0 = pc::now_us();
    hpc.key_at(t0 + 100000, 'x');
    hpc.key_at(t0 + 300000, 27);
    EXPECT_EQ(run_code([&] { return sys_excl_out(m); }), sx_esc);
    // a hundred refused offers of the F7, each a driver wait of 65535 status polls
    uint64_t after_esc = pc::now_us() - t0 - 300000;
    EXPECT_GE(after_esc, 99u * 65535u);
    EXPECT_LE(after_esc, 102u * 70000u);
    EXPECT_EQ(hpc.keys_left(), 0);
    pc::mpu401_faults().busy = false;
    advance_us(10000);
    EXPECT_TRUE(inst.log.empty());
}
