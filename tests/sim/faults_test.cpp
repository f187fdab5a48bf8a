// The fault knobs.
#include "fixture.h"
#include "sim/run_fault.h"

#include <cstdlib>

using namespace simtest;

namespace {

class SimFaults : public SimTest {
  protected:
    void SetUp() override {
        sim::store_put(inst.store, 80, 1, sim::ram_zone, "One", Bytes(20, 1));
        sync();
    }
    // Recomputes length and checksum from the message itself. A directory entry has 28 payload
    // bytes, coded into 28 + 4 = 32, so the whole message must be 32 + 11 = 43 bytes long.
    static bool intact(const Bytes& m) {
        size_t n = static_cast<size_t>(m[6]) << 7 | m[7];
        size_t c = sim::coded_length(n);
        uint16_t ck = sim::packet_checksum(m.data() + 8, c);
        return m.size() == c + 11 && m[8 + c] == ((ck >> 8) & 0x7F) && m[9 + c] == (ck & 0x7F);
    }
};

} // namespace

TEST_F(SimFaults, DroppedPacketIsSentOnTheNak) {
    inst.faults.drop_packets = 1;
    EXPECT_EQ(ask(0, request(0, 80, 1)), std::vector<Bytes>{reply_ack(0)});
    // To the host a lost packet looks like no reply at all; its NAK for number 0 fetches the same
    // packet. The knob counts down, so the second sending is not dropped.
    send(nak(0));
    auto a = answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(intact(a[0]));
}

TEST_F(SimFaults, CorruptedPacketFailsItsChecksumOnce) {
    inst.faults.corrupt_packets = 1;
    auto a = ask(0, request(0, 80, 1));
    EXPECT_FALSE(intact(a.at(1)));
    send(nak(0));
    EXPECT_TRUE(intact(answers().at(0)));
}

TEST_F(SimFaults, AckFaults) {
    inst.faults.drop_acks = 1;
    EXPECT_EQ(ask(0, request(0, 80, 1)).size(), 1u);
    inst.faults.corrupt_acks = 1;
    // The request was number 1, so a sound ACK would carry 1; the damaged one carries 0.
    EXPECT_EQ(ask(1, request(0, 80, 1)).at(0), reply_ack(0)) << "sequence byte changed";
    inst.faults.delay_acks = 1;
    inst.faults.delay_us = 50000;
    ask(2, request(0, 80, 1));
    // The ACK stays ahead of the reply in the sent log although it is due 50000 us after it. The
    // delay applies to the ACK alone, and the reply keeps the normal turnaround of 1000 us.
    EXPECT_EQ(inst.sent[inst.sent.size() - 2].earliest_us, now + 1000 + 50000);
    EXPECT_EQ(inst.sent.back().earliest_us, now + 1000);
}

TEST_F(SimFaults, NakedPacketIsNotTaken) {
    // Each refusal uses up one count and leaves the expected number at 0, so the third try with
    // the same number is taken.
    inst.faults.nak_packets = 2;
    EXPECT_EQ(ask(0, request(0, 80, 1)), std::vector<Bytes>{reply_nak(0)});
    EXPECT_EQ(ask(0, request(0, 80, 1)), std::vector<Bytes>{reply_nak(0)});
    EXPECT_EQ(ask(0, request(0, 80, 1)).size(), 2u);
}

TEST_F(SimFaults, WrongTypeObjectTypeAndIdAffectOneTransmission) {
    struct Case {
        int sim::Faults::*knob;
        size_t at;
        uint8_t good;
    } cases[] = {{&sim::Faults::wrong_type, 1, 1},
                 {&sim::Faults::wrong_object_type, 2, 80},
                 {&sim::Faults::wrong_id, 3, 1}};
    // Each round has one packet in each direction, so the host's and the instrument's numbers stay
    // equal and seq serves for both.
    uint8_t seq = 0;
    for (const Case& c : cases) {
        inst.faults.*c.knob = 1;
        auto a = ask(seq, request(0, 80, 1));
        EXPECT_NE(payload_of(a.at(1))[c.at], c.good);
        send(nak(seq));
        EXPECT_EQ(payload_of(answers().at(0))[c.at], c.good) << "the resend is right";
        send(ack(seq));
        seq++;
    }
}

TEST_F(SimFaults, StrayBytesGoInFrontOfTheNextAnswer) {
    inst.faults.stray = {0x42, 0x90};
    auto a = ask(0, request(0, 80, 1));
    ASSERT_EQ(a.size(), 3u);
    // The stray bytes form an entry of their own in the sent log, which leaves the ACK after them
    // unchanged.
    EXPECT_EQ(a[0], (Bytes{0x42, 0x90}));
    EXPECT_EQ(a[1], reply_ack(0));
}

TEST_F(SimFaults, RepeatedPacketGoesOutTwiceTheCopyLater) {
    inst.faults.repeat_packets = 1;
    inst.faults.repeat_delay_us = 30000;
    auto a = ask(0, request(0, 80, 1));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1], a[2]);
    EXPECT_TRUE(intact(a[2]));
    size_t n = inst.sent.size();
    EXPECT_EQ(inst.sent[n - 1].earliest_us, inst.sent[n - 2].earliest_us + 30000);
    // One ACK settles both copies, as they carry the same number, and the next request gets a
    // single reply again.
    send(ack(0));
    EXPECT_EQ(ask(1, request(0, 80, 1)).size(), 2u) << "one packet repeated only";
}

TEST_F(SimFaults, MessageHookArmsAFaultBeforeTheAnswer) {
    // The hook runs after the packet is decoded but before its ACK is queued, so a fault set here
    // already applies to that packet.
    inst.on_message = [](sim::Instrument& i, const sim::LoggedMessage& m) {
        if (m.kind == sim::MsgKind::packet) i.faults.drop_acks = 1;
    };
    EXPECT_EQ(ask(0, request(0, 80, 1)).size(), 1u) << "the ACK of this very packet is dropped";
}

// The held entry is due 50000 us late. The NAK fetches a normal copy meanwhile, and once 60000 us
// have passed the held one goes out ahead of the ACK for request 1, giving three messages.
TEST_F(SimFaults, LatePacketGoesInFrontOfTheFirstAnswerDueAfterIt) {
    inst.faults.late_packets = 1;
    inst.faults.late_us = 50000;
    auto a = ask(0, request(0, 80, 1));
    ASSERT_EQ(a.size(), 1u) << "the ACK only: the entry is held";
    send(nak(0)); // the host asks again before it is due
    auto again = answers();
    ASSERT_EQ(again.size(), 1u);
    send(ack(0));
    now += 60000;
    auto b = ask(1, request(0, 80, 1));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], again[0]) << "the late copy of the entry comes first";
    EXPECT_EQ(b[1], reply_ack(1));
}

TEST_F(SimFaults, RunFaultIsArmedAtTheFirstReadRequest) {
    setenv("TAVRO_SIM_FAULT", "repeat", 1);
    EXPECT_TRUE(sim::arm_run_fault(inst));
    // The fault was chosen when arm_run_fault read the variable, so clearing it here does not
    // disarm it, and later tests do not inherit it.
    unsetenv("TAVRO_SIM_FAULT");
    EXPECT_EQ(ask(0, request(0, 80, 1)).size(), 2u) << "a directory request: nothing yet";
    send(ack(0));
    auto a = ask(1, request(2, 80, 1, 20));
    // ACK, chunk and its copy. The empty chunk that ends the read is not among them, since it
    // waits for the host's ACK.
    ASSERT_EQ(a.size(), 3u) << "the read's first chunk twice";
    EXPECT_EQ(a[1], a[2]);
    setenv("TAVRO_SIM_FAULT", "nonsense", 1);
    EXPECT_FALSE(sim::arm_run_fault(inst));
    unsetenv("TAVRO_SIM_FAULT");
}
