// The MPU-401 driver against the virtual card.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/pic.h"
#include "pc/wire.h"

#include <string>

namespace {

using pc::PortAccess;

using MpuDriverTest = MidiFixture;

TEST_F(MpuDriverTest, RingCountsToItsSizeThenReportsOverrunUntilFlush) {
    ReceiveRing ring;
    // Multiplying by 7, an odd number, makes any 256 consecutive bytes differ, so a byte taken out
    // of place shows up.
    for (int i = 0; i < 2048; ++i)
        ring_store(ring, static_cast<uint8_t>(i * 7));
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(ring_take(ring), static_cast<uint8_t>(i * 7));
    EXPECT_EQ(ring_take(ring), -1);

    // One byte more than the size of 2048 turns the next take into -2 instead of data. Taking does
    // not clear the condition, so the second take gives -2 as well.
    for (int i = 0; i < 2049; ++i)
        ring_store(ring, 1);
    EXPECT_EQ(ring_take(ring), -2);
    EXPECT_EQ(ring_take(ring), -2);
    // A long flood cannot wrap the count round into something plausible.
    for (int i = 0; i < 70000; ++i)
        ring_store(ring, 1);
    // The count stops at the size plus one. Counted on freely it would stand at 2049 + 70000 =
    // 72049, which 16 bits would hold as 6513.
    EXPECT_EQ(ring.RCA, 2049);
    EXPECT_EQ(ring_take(ring), -2);
    ring_reset(ring);
    EXPECT_EQ(ring_take(ring), -1);

    ReceiveRing small; // no overrun report: bytes, the oldest overwritten
    small.size = 1024;
    for (int i = 0; i < 1025; ++i)
        ring_store(small, static_cast<uint8_t>(i));
    // 1025 takes succeed although the ring has 1024 slots, because the count goes one past the
    // size here too. Only the sign is checked, since the last store has overwritten the oldest
    // byte.
    for (int i = 0; i < 1025; ++i)
        ASSERT_GE(ring_take_unchecked(small), 0);
    EXPECT_EQ(ring_take_unchecked(small), -1);
}

TEST_F(MpuDriverTest, RingThresholdsThroughTheCardAndItsInterrupt) {
    // 2048 bytes just fill the ring; 2049 is the first length that overruns it.
    for (int n : {2048, 2049}) {
        SCOPED_TRACE(n);
        start_machine("none", "330,2");
        ASSERT_EQ(mcc_open(0x330, 2, 1), 1);
        mcc_set_receiveslih();
        std::vector<uint8_t> data(n);
        // The pattern repeats every 251 bytes, out of step with the ring: 2048 % 251 is 40, so a
        // byte from another turn of the ring would differ.
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(i % 251);
        pc::wire_peer_send(data.data(), data.size(), pc::now_us());
        // The bytes cross the wire one after another, so the clock runs for n of them and two to
        // spare. With nothing left pending in the card, the limit met below is the ring's and not
        // the card's.
        advance_us((n + 2) * pc::midi_byte_us);
        EXPECT_EQ(pc::mpu401_pending_input(), 0u);
        if (n == 2048) {
            std::vector<int16_t> got = drain();
            ASSERT_EQ(got.size(), data.size());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(got[i], data[i]) << "byte " << i;
            continue;
        }
        EXPECT_EQ(mcc_get(), -2);
        EXPECT_EQ(mcc_get(), -2);
        // The flush ends the overrun, and byte 42h then shows that reception goes on after it.
        mcc_flush();
        EXPECT_EQ(mcc_get(), -1);
        uint8_t b = 0x42;
        pc::wire_peer_send(&b, 1, pc::now_us());
        advance_us(2 * pc::midi_byte_us);
        EXPECT_EQ(mcc_get(), 0x42);
    }
}

TEST_F(MpuDriverTest, OpenWhileInstalledAndCloseWhileNotChangeNothing) {
    ASSERT_EQ(mcc_open(0x330, 2, 0), 1);
    pc::mpu401_clear_log();
    EXPECT_EQ(mcc_open(0x340, 5, 1), 2);
    EXPECT_TRUE(pc::mpu401_commands().empty());
    EXPECT_EQ(mpudvr.line.MIDI_LEVEL, 0x0A);
    EXPECT_EQ(mpudvr.MCCOPT, 0);
    EXPECT_EQ(mpudvr.MCCDATA, 0x330);
    mcc_close();
    // Read after the first close, so that the comparison measures the second close alone.
    uint8_t mask = pc::port_in(0x21);
    pc::mpu401_clear_log();
    mcc_close();
    EXPECT_TRUE(pc::mpu401_commands().empty());
    EXPECT_EQ(pc::port_in(0x21), mask);
}

TEST_F(MpuDriverTest, OpenResultsByCardFault) {
    struct Case {
        const char* name;
        const char* card;
        std::function<void()> fault;
        int16_t irq;
        int16_t mode;
        int16_t result;
    };
    const Case cases[] = {
        {"absent", "none", [] {}, 2, 0, 0},
        {"absent uart", "none", [] {}, 2, 1, 0},
        {"absent polled", "none", [] {}, 2, 2, 1},
        {"no ack", "330,2", [] { pc::mpu401_faults().no_ack = true; }, 2, 0, 0},
        {"busy", "330,2", [] { pc::mpu401_faults().busy = true; }, 2, 1, 0},
        {"line unwired", "330,none", [] {}, 2, 0, 3},
        {"line unwired uart", "330,none", [] {}, 2, 1, 1},
        {"no interrupt", "330,2", [] { pc::mpu401_faults().no_irq = true; }, 2, 0, 3},
        {"other line", "330,5", [] {}, 2, 0, 3},
        {"line 0", "330,2", [] {}, 0, 0, 3},
        {"line 16", "330,2", [] {}, 16, 1, 3},
        {"slow card", "330,2", [] { pc::mpu401_faults().ack_delay_us = 200; }, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_machine("none", c.card);
        c.fault();
        uint8_t masks[2] = {pc::port_in(0x21), pc::port_in(0xA1)};
        int timer = 0;
        pc::set_vect(0x08, [&timer] { ++timer; });
        EXPECT_EQ(mcc_open(0x330, c.irq, c.mode), c.result);
        EXPECT_EQ(mpudvr.INSTALL, c.result == 1 ? 1 : 0);
        EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih) << "an open ends with input off";
        if (c.result != 1) {
            EXPECT_EQ(pc::port_in(0x21), masks[0]);
            EXPECT_EQ(pc::port_in(0xA1), masks[1]);
            pc::int_call(0x08);
            EXPECT_EQ(timer, 1) << "a system vector was hooked";
        }
        mcc_close();
    }
}

TEST_F(MpuDriverTest, PolledModeWithoutCard) {
    start_machine("none", "none");
    ASSERT_EQ(mcc_open(0x330, 2, 2), 1);
    EXPECT_EQ(mcc_get(), -1);
    // The virtual clock moves on with the polls, so elapsed time stands for their number before
    // the put gives up.
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(mcc_put(0x90), 0);
    EXPECT_GE(pc::now_us() - t0, 65535u) << "fewer than 65535 polls";
}

TEST_F(MpuDriverTest, PolledDrainOfAStuckCardIsBounded) {
    start_machine("none", "none");
    // On an MPU-401 a status with bit 7 clear means that a byte is waiting, so this port never
    // runs dry. The get has to stop once the ring overruns, and the flush has to come to an end
    // with the count at 0.
    pc::port_map(
        0x330, 2, [](uint16_t) -> uint8_t { return 0x00; }, nullptr);
    ASSERT_EQ(mcc_open(0x330, 2, 2), 1);
    EXPECT_EQ(mcc_get(), -2);
    mcc_flush();
    EXPECT_EQ(mpudvr.receive_ring.RCA, 0);
}

TEST_F(MpuDriverTest, PolledModeReadsTheCardItself) {
    // No interrupt line is wired, so only the driver's own reads can bring the bytes in.
    start_machine("none", "330,none");
    ASSERT_EQ(mcc_open(0x330, 2, 2), 1);
    EXPECT_TRUE(pc::mpu401_uart_mode());
    const uint8_t in[] = {0xF8, 0x90, 0x3C};
    pc::wire_peer_send(in, 3, pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    EXPECT_EQ(drain(), (std::vector<int16_t>{0xF8, 0x90, 0x3C}));
    pc::wire_peer_send(in, 3, pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    // The flush must empty the card as well as the ring, or the next get would fetch F8h from the
    // card.
    mcc_flush();
    EXPECT_EQ(mcc_get(), -1);
    EXPECT_EQ(pc::mpu401_pending_input(), 0u);
}

// The card answers only after a while; a MIDI byte that comes in first is
// picked up by the acknowledge wait and goes where interrupt data would go.
TEST_F(MpuDriverTest, ByteArrivingDuringAcknowledgeWait) {
    for (bool storing : {true, false}) {
        SCOPED_TRACE(storing ? "storing" : "discarding");
        start_machine("none", "330,2");
        ASSERT_EQ(mcc_open(0x330, 2, 1), 1);
        if (storing) mcc_set_receiveslih();
        // A MIDI byte takes 320 microseconds at 31250 baud, so 42h is in well before the
        // acknowledge at 1000. The delay is set after the open and so affects only the command
        // below.
        pc::mpu401_faults().ack_delay_us = 1000;
        uint8_t b = 0x42;
        pc::wire_peer_send(&b, 1, pc::now_us());
        EXPECT_EQ(mcc_command(0xFF), 1);
        EXPECT_FALSE(pc::mpu401_uart_mode());
        EXPECT_EQ(mcc_get(), storing ? 0x42 : -1);
    }
}

TEST_F(MpuDriverTest, ForeignInterruptGoesToTheEarlierHandler) {
    start_machine("none", "330,5");
    int earlier = 0;
    // Set before the open, which must find this handler on the vector (08h + 5 = 0Dh) to pass
    // foreign interrupts on to it. It sends its own EOI; a second one from the driver could end
    // another interrupt still in service.
    pc::set_vect(0x0D, [&earlier] {
        ++earlier;
        pc::port_out(0x20, 0x20);
    });
    ASSERT_EQ(mcc_open(0x330, 5, 1), 1);
    mcc_set_receiveslih();
    pc::port_trace(true);
    pc::irq_set(5, true); // another card on the line; ours has nothing
    pc::service_point();
    pc::irq_set(5, false);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(eoi_writes(), (std::vector<PortAccess>{{0x20, 0x20}}))
        << "one EOI, the earlier handler's";
    EXPECT_EQ(mcc_get(), -1);

    uint8_t b = 0x77; // and the card's own interrupt stays with the driver
    pc::wire_peer_send(&b, 1, pc::now_us());
    advance_us(2 * pc::midi_byte_us);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(mcc_get(), 0x77);
}

TEST_F(MpuDriverTest, CommandWaitsRestoreTheInterruptFlag) {
    ASSERT_EQ(mcc_open(0x330, 2, 0), 1);
    // Both states of the flag are tried, because a wait that simply enabled interrupts at its end
    // would pass the second half alone.
    pc::int_disable();
    EXPECT_EQ(mcc_command(0x88), 1);
    EXPECT_FALSE(pc::int_enabled());
    pc::int_enable();
    EXPECT_EQ(mcc_command(0x89), 1);
    EXPECT_TRUE(pc::int_enabled());
    pc::mpu401_faults().no_ack = true;
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(mcc_command(0x90), 0);
    EXPECT_GE(pc::now_us() - t0, 65535u);
    EXPECT_EQ(mcc_reset(), 0);
}

// The card takes a byte once the one before has crossed the wire.
TEST_F(MpuDriverTest, UartOutputIsPacedByTheWire) {
    ASSERT_EQ(mcc_open(0x330, 2, 1), 1);
    uint64_t t0 = pc::now_us();
    for (uint8_t b : {0x90, 0x3C, 0x7F})
        EXPECT_EQ(mcc_put(b), 1);
    // The first byte leaves at once, the second waits for the first and the third for the second.
    // Three puts thus take two byte times, 640 microseconds, and leave the third byte on its way.
    EXPECT_GE(pc::now_us() - t0, 2 * pc::midi_byte_us);
    EXPECT_EQ(pc::wire_pending_out(), 1u);
    pc::mpu401_faults().busy = true;
    EXPECT_EQ(mcc_put(0x80), 0); // 65535 polls: long enough for the three to leave
    EXPECT_EQ(pc::wire_pending_out(), 0u) << "the refused byte went out";
}

} // namespace
