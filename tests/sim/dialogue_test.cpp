// Identity, handshake, packets, ACK and NAK from the instrument's side.
#include "fixture.h"

using namespace simtest;

TEST_F(SimTest, IdentityReplyCarriesTheConfiguredVersions) {
    sim::Settings s = sim::default_settings();
    s.device_id = 3;
    s.family[1] = 0x02;
    s.member[0] = 0x12;
    s.engine[0] = 4;
    s.engine[1] = 7;
    s.setup[0] = 3;
    s.setup[1] = 1;
    inst.reset(s);
    send({0xF0, 0x7E, 3, 0x06, 0x01, 0xF7});
    auto a = answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0],
              (Bytes{0xF0, 0x7E, 3, 0x06, 0x02, 0x07, 0x64, 0x02, 0x12, 0x00, 4, 7, 3, 1, 0xF7}));
}

TEST_F(SimTest, IdentityRequestForAnotherIdIsNotAnswered) {
    send({0xF0, 0x7E, 5, 0x06, 0x01, 0xF7});
    EXPECT_TRUE(answers().empty());
    send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}); // all-call
    EXPECT_EQ(answers().size(), 1u);
}

// The due time counts from the last byte, not the first. Six bytes at 320 us each end at 1920, so
// the answer is due at 1920 + 2500 = 4420.
TEST_F(SimTest, AnswerStartsOneTurnaroundAfterTheLastByte) {
    inst.settings.turnaround_us = 2500;
    send({0xF0, 0x7E, 0, 0x06, 0x01, 0xF7});
    ASSERT_EQ(inst.sent.size(), 1u);
    EXPECT_EQ(inst.sent[0].earliest_us, now + 2500);
    EXPECT_EQ(inst.log.back().us, now);
}

TEST_F(SimTest, HandshakeAnswersEachSyncWithTheNextNumber) {
    for (uint8_t t = 0x78; t <= 0x7B; t++) {
        send({0xF0, 0x07, 0, t, host, 1, 1, 1, 0, 0xF7});
        auto a = answers();
        // 0x78 is answered with 0x79, and so on up to 0x7B, which ends the handshake and gets no
        // answer.
        if (t == 0x7B) {
            EXPECT_TRUE(a.empty());
            continue;
        }
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0],
                  (Bytes{0xF0, 0x07, host, static_cast<uint8_t>(t + 1), 0, 1, 1, 1, 0, 0xF7}));
    }
    EXPECT_EQ(inst.count(sim::MsgKind::sync), 4u);
}

TEST_F(SimTest, SyncMessageOfAnotherLengthIsNotTaken) {
    sync();
    // With one byte gone, 0x01 sits where the host ID belongs. Taking the message would replace
    // host ID 0x45 with 1, so the length has to be checked first.
    send({0xF0, 0x07, 0x00, 0x7B, 0x01, 0x01, 0x01, 0x00, 0xF7}); // its host ID byte lost
    EXPECT_EQ(inst.host_id, host);
    EXPECT_EQ(inst.log.back().kind, sim::MsgKind::other);
}

TEST_F(SimTest, HandshakeStartsBothCountsAgain) {
    sync();
    ask(0, request(0, 80, 5));
    send(ack(0));
    ask(1, request(0, 80, 5));
    send(ack(1));
    // Before this sync the instrument expects number 2 and would number its next reply 2.
    // Afterwards request 0 is in turn again and its reply is numbered 0.
    sync();
    auto a = ask(0, request(0, 80, 5));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], reply_ack(0));
    EXPECT_EQ(a[1][5], 0);
}

TEST_F(SimTest, PacketIsAckedThenAnswered) {
    sync();
    auto a = ask(0, request(0, 80, 5));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], reply_ack(0));
    EXPECT_EQ(a[1][2], host);
    EXPECT_EQ(a[1][4], 0);
    EXPECT_EQ(a[1][5], 0);
    Bytes p = payload_of(a[1]);
    // The entry is 4 bytes of type, object type and ID, then size, zone and 16 more bytes that
    // begin with the name. A size of 0 marks a missing object.
    ASSERT_EQ(p.size(), 28u);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x64, 0x01, 80, 5}));
    EXPECT_EQ(be32(p, 4), 0u); // no such program
}

TEST_F(SimTest, DamagedPacketsAreNakedAndNotTaken) {
    sync();
    Bytes good = host_packet(0, request(0, 80, 5));
    // The four request bytes are coded into five, at indexes 8 to 12, so 13 is the high checksum
    // byte. Index 7 is the low byte of the count, 4 in the good packet; 5 no longer fits the
    // message length.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"checksum", 13, 0x00}, {"data", 9, 0x7F}, {"count", 7, 5}, {"host id", 4, 0x46}};
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        send(bad);
        EXPECT_EQ(answers(), std::vector<Bytes>{reply_nak(0)}) << c.what;
        EXPECT_EQ(inst.log.back().kind, sim::MsgKind::damaged_packet) << c.what;
    }
    // A refused packet must not advance the count, or the host's resend under the same number
    // would be out of turn.
    EXPECT_EQ(inst.rx_expect, 0);
    EXPECT_EQ(ask(0, request(0, 80, 5)).size(), 2u);
}

TEST_F(SimTest, PacketForAnotherDeviceIsIgnored) {
    sync();
    // The device byte is 9 while the instrument has ID 0. Unlike a damaged packet this gets
    // silence, not a NAK, since the packet belongs to someone else.
    send(host_packet(0, request(0, 80, 5), 9));
    EXPECT_TRUE(answers().empty());
    EXPECT_EQ(inst.log.back().kind, sim::MsgKind::other);
}

TEST_F(SimTest, ResentPacketIsAckedAndProcessedAgain) {
    sync();
    inst.store.ram_capacity = 1000;
    ask(0, request(4, 80, 5, 10));
    // the host missed the ACK and sends the same number again
    auto a = ask(0, request(4, 80, 5, 10));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], reply_ack(0));
    EXPECT_EQ(payload_of(a[1])[1], 5);
    EXPECT_EQ(a[1][5], 0) << "the reply keeps the number the host has not acknowledged";
    EXPECT_EQ(inst.rx_expect, 1);
}

// The first number out of turn is refused, but the same number coming again is believed: the
// instrument takes packet 7 and moves its count from 0 to 8.
TEST_F(SimTest, OutOfTurnPacketIsNakedThenTakenWhenRepeated) {
    sync();
    EXPECT_EQ(ask(7, request(0, 80, 5)), std::vector<Bytes>{reply_nak(7)});
    EXPECT_EQ(ask(7, request(0, 80, 5)).size(), 2u);
    EXPECT_EQ(inst.rx_expect, 8);
}

// The second reading of the dialogue: a resend is only acknowledged, and an
// out-of-turn number stays refused however often it comes.
TEST_F(SimTest, SecondReadingAcksAResendWithoutActingAndKeepsRefusing) {
    sim::Settings s = sim::default_settings();
    sim::use_reading(s, true);
    inst.reset(s);
    sync();
    inst.store.ram_capacity = 1000;
    ask(0, request(4, 80, 5, 10));
    EXPECT_EQ(ask(0, request(4, 80, 5, 10)), std::vector<Bytes>{reply_ack(0)});
    EXPECT_EQ(inst.rx_expect, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ask(7, request(0, 80, 5)), std::vector<Bytes>{reply_nak(7)}) << i;
    EXPECT_EQ(inst.rx_expect, 1);
}

TEST_F(SimTest, ReceiveNumberWrapsAfter127) {
    sync();
    // Set directly to save sending 127 packets first. Numbers travel in a seven-bit data byte, so
    // 127 is followed by 0.
    inst.rx_expect = 127;
    EXPECT_EQ(ask(127, request(8, 80, 9))[0], reply_ack(127));
    EXPECT_EQ(inst.rx_expect, 0);
    EXPECT_EQ(ask(0, request(8, 80, 9))[0], reply_ack(0));
}

// Starts each test with three stored programs, IDs 1 to 3, and a finished handshake. A directory
// request for ID 0 then gives four reply packets, three entries and an end mark, enough to test
// what moves the stream on.
class SimStream : public SimTest {
  protected:
    void SetUp() override {
        for (uint8_t id = 1; id <= 3; id++)
            sim::store_put(inst.store, 80, id, sim::ram_zone, "Prog", Bytes(20, id));
        sync();
    }
    // Needs a packet: for any other message payload_of gives an empty payload, which has no index
    // 3.
    static uint8_t entry_id(const Bytes& m) { return payload_of(m)[3]; }
};

TEST_F(SimStream, OnePacketOutstandingUntilAcked) {
    auto a = ask(0, request(0, 80, 0));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(entry_id(a[1]), 1);
    // The first entry has gone out, and nothing more may follow it until the host acknowledges it.
    EXPECT_TRUE(answers().empty());
    for (uint8_t seq = 0; seq < 3; seq++) {
        send(ack(seq));
        a = answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0][5], seq + 1);
        // ACK 0 brings packet 1 with ID 2, ACK 1 brings packet 2 with ID 3, and ACK 2 brings
        // packet 3 with the end mark.
        EXPECT_EQ(entry_id(a[0]), seq < 2 ? seq + 2 : 0) << "the list ends with id 0";
    }
    send(ack(3));
    EXPECT_TRUE(answers().empty());
}

TEST_F(SimStream, WrongAckDoesNotConsumeTheNumber) {
    ask(0, request(0, 80, 0));
    // Packet 0 is the one outstanding, so an ACK for 5 neither sends the next entry nor uses up
    // the place of the right ACK.
    send(ack(5));
    EXPECT_TRUE(answers().empty());
    send(ack(0));
    EXPECT_EQ(entry_id(answers().at(0)), 2);
}

// After the list request, the host's ACKs and NAKs decide which packet goes next.
TEST_F(SimStream, HostAnswersDecideThePacketSentNext) {
    struct Step {
        bool nak;
        uint8_t seq;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        uint8_t seq, id;
    } cases[] = {
        {"a NAK sends the same packet again", {{true, 0}}, 0, 1},
        {"a NAK for the next number: the ACK was lost", {{true, 1}}, 1, 2},
        {"a NAK for an earlier packet steps back", {{false, 0}, {true, 2}, {true, 1}}, 1, 2},
    };
    for (const Case& c : cases) {
        // Both directions start over for each case: request 0 must be in turn again, and no reply
        // of the case before may still be waiting.
        inst.rx_expect = 0;
        inst.stream = sim::ReplyStream{{}, 0, 0};
        ask(0, request(0, 80, 0));
        for (const Step& st : c.steps)
            send(st.nak ? nak(st.seq) : ack(st.seq));
        // A case can send several packets, and the last one is the one under test. The third case
        // sends packet 1, then 2, then 1 again, which carries ID 2. The answers() call below just
        // marks them all as seen.
        auto a = inst.sent.back().bytes;
        answers();
        EXPECT_EQ(a[5], c.seq) << c.what;
        EXPECT_EQ(entry_id(a), c.id) << c.what;
    }
}

TEST_F(SimStream, NewRequestCountsAsAckOfTheLastPacket) {
    ask(0, request(0, 80, 2)); // one entry, its ACK lost on the way
    auto a = ask(1, request(0, 80, 3));
    ASSERT_EQ(a.size(), 2u);
    // The reply to the first request was number 0 and never acknowledged. The new request shows
    // that the host got it, so the count goes on to 1 instead of repeating 0.
    EXPECT_EQ(a[1][5], 1);
}

TEST_F(SimStream, FirstPacketFollowsTheHostsNumber) {
    ask(0, request(0, 80, 2));
    ask(1, request(0, 80, 3)); // numbered 1, yet the host says it expects 0
    // The waiting reply is renumbered from 1 to 0 but keeps its content. It is still the entry for
    // ID 3, not the older one for ID 2 that first went out as 0.
    send(nak(0));
    auto a = answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][5], 0);
    EXPECT_EQ(entry_id(a[0]), 3);
}

TEST_F(SimTest, MessageCutByAStatusByteIsDropped) {
    Bytes id{0xF0, 0x7E, 0, 0x06, 0x01, 0xF7};
    // The status byte 0x90 ends the unfinished message, and the bytes after it must not be added
    // to the next one. The 0xF8 inside the following request, by contrast, leaves that request
    // whole.
    send({0xF0, 0x7E, 0x90, 0x40, 0x7F});
    send({0xF8}); // real time passes through a message
    send({0xF0, 0x7E, 0, 0xF8, 0x06, 0x01, 0xF7});
    EXPECT_EQ(answers().size(), 1u);
    send(id);
    EXPECT_EQ(answers().size(), 1u);
}
