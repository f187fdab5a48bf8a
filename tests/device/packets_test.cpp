// Data packets: the worked examples byte for byte, lengths, sequence
// numbers, damaged packets and the ACK/NAK rules.
#include "device_fixture.h"
#include "sim/codec.h"
#include "sim/host_side.h"

namespace {

// The host's ID as a message carries it: 0x45 is 69, the number the tests also pass to wait_d_ack
// and put in the open buffer.
constexpr uint8_t host = 0x45;

// A packet as the instrument sends it, coded by the instrument's own codec.
Bytes inst_packet(uint8_t seq, const Bytes& payload) {
    // The receiver comes first, so the host's ID lands in byte 2 and the sending device, 0, in
    // byte 4; the table of damaged packets relies on those places.
    return simtest::packet(host, 0, seq, payload);
}

// Steps by 73, an odd number, so 256 bytes pass before a value comes back, and the top bits are
// mixed: 0x85, 0xCE, 0x17 and so on. The cast keeps the low eight bits. A lost byte, or a top bit
// put back in the wrong place, then shows in a comparison.
Bytes pattern(size_t n) {
    Bytes p(n);
    for (size_t i = 0; i < n; i++)
        p[i] = static_cast<uint8_t>(i * 73 + 0x85);
    return p;
}

class PacketTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        midi_io(1);
        // The host's packets here go to device 0, so what comes back is what a test queues with
        // from_instrument.
        inst.settings.device_id = 0x7F; // the instrument only listens, it does not answer
    }
    // The last message the far end received.
    Bytes last_heard() {
        // A MIDI byte takes 320 microseconds on the wire, so this waits for 400 of them; the
        // longest packet, 315 bytes, is over after about 101 of the 128 ms.
        advance_us(400 * 320);
        return inst.log.empty() ? Bytes{} : inst.log.back().bytes;
    }
    // n is the last index of out, not its size: 15 goes with out[16]. The result counts the same
    // way, so four payload bytes give 3.
    int16_t receive_into(uint8_t* out, int16_t n) {
        return run_code([&] { return get_bin_data(out, n); });
    }
};

} // namespace

TEST_F(PacketTest, WorkedExamplesAreSentByteForByte) {
    OpenSides sides;
    // Seven payload bytes travel as eight: the low seven bits of each, then one byte with their
    // top bits, the first byte's highest. Here 0x80 and 0x86 are first and seventh, so that byte
    // is 0x41. The short group 0x87, 0x08 has the top bits 1 and 0, which give 0x02.
    const uint8_t one[] = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x86, 0x87, 0x08};
    EXPECT_EQ(run_code([&] { return send_bin_data(const_cast<uint8_t*>(one), 9); }), 0);
    EXPECT_EQ(last_heard(),
              (Bytes{0xF0, 0x07, 0x00, 0x7C, 0x45, 0x00, 0x00, 0x09, 0x00, 0x01, 0x02,
                     0x03, 0x04, 0x05, 0x06, 0x41, 0x07, 0x08, 0x02, 0x09, 0x36, 0xF7}));
    // sender.seq is the number the next packet gets, so byte 5 of the message below is 3.
    packets.sender.seq = 3;
    const uint8_t two[] = {0x64, 0x04, 0x50, 0x05, 0x00, 0x00, 0x00, 0xF0};
    EXPECT_EQ(run_code([&] { return send_bin_data(const_cast<uint8_t*>(two), 8); }), 0);
    EXPECT_EQ(last_heard(), (Bytes{0xF0, 0x07, 0x00, 0x7C, 0x45, 0x03, 0x00, 0x08, 0x64, 0x04, 0x50,
                                   0x05, 0x00, 0x00, 0x00, 0x00, 0x70, 0x01, 0x76, 0x21, 0xF7}));
    // the instrument's acknowledgement of packet 3
    from_instrument({0xF0, 0x07, 0x45, 0x7E, 0x00, 0x03, 0xF7});
    // wait_ack looks for the number of the packet last sent, 3, although sender.seq has already
    // gone on to 4.
    EXPECT_EQ(run_code(wait_ack), 0);
}

TEST_F(PacketTest, PayloadLengths) {
    struct Case {
        int16_t n;
        int16_t result;
        // The fixed part is 11 bytes: eight before the data, two of checksum and the F7. Each
        // started group of seven adds one byte: 8 bytes make two groups, 8 + 2 + 11 = 21, and 266
        // make 38, 266 + 38 + 11 = 315. 267 would start another group and is refused with -10.
        size_t packet;
    } cases[] = {{0, 0, 11}, {7, 0, 19}, {8, 0, 21}, {266, 0, 315}, {267, -10, 0}};
    for (const Case& c : cases) {
        OpenSides sides;
        Bytes p = pattern(static_cast<size_t>(c.n));
        size_t before = inst.log.size();
        EXPECT_EQ(run_code([&] { return send_bin_data(p.data(), c.n); }), c.result) << c.n;
        // Waits before the result is looked at, so a refused packet that went out after all would
        // have had time to reach the log.
        Bytes heard = last_heard();
        if (c.result != 0) {
            EXPECT_EQ(inst.log.size(), before) << "nothing sent for " << c.n;
            EXPECT_EQ(packets.sender.seq, 0) << "the number is not used";
            continue;
        }
        ASSERT_EQ(heard.size(), c.packet) << c.n;
        // The count is the payload length before coding, in two 7-bit parts: 266 is sent as 2 and
        // 10.
        size_t cnt = static_cast<size_t>(heard[6]) << 7 | heard[7];
        EXPECT_EQ(cnt, p.size());
        Bytes decoded(cnt);
        sim::decode_groups(heard.data() + 8, cnt, decoded.data());
        EXPECT_EQ(decoded, p) << "the instrument's codec reads the host's packet of " << c.n;
        // The length less 11 leaves the coded data, so the checksum covers the groups as sent and
        // not the header. Bits 7 and 15 of it are dropped on the wire.
        uint16_t ck = sim::packet_checksum(heard.data() + 8, heard.size() - 11);
        EXPECT_EQ(heard[heard.size() - 3], (ck >> 8) & 0x7F);
        EXPECT_EQ(heard[heard.size() - 2], ck & 0x7F);
        if (c.n == 8) {
            // Fourth from the end, before the checksum and the F7, is the last group's byte of top
            // bits; a single payload byte leaves just bit 0 to set.
            EXPECT_LE(heard[heard.size() - 4], 1) << "a one-byte last group";
        }
        if (c.n == 0) {
            EXPECT_EQ(heard, (Bytes{0xF0, 0x07, 0x00, 0x7C, 0x45, 0, 0, 0, 0, 0, 0xF7}));
        }
    }
}

TEST_F(PacketTest, InstrumentPacketsOfEveryLengthAreDecoded) {
    for (size_t n : {1, 6, 7, 8, 116, 128, 266}) {
        // New sides for each length start again at number 0, the number inst_packet is given
        // below.
        OpenSides sides;
        Bytes p = pattern(n);
        from_instrument(inst_packet(0, p));
        uint8_t out[300] = {};
        EXPECT_EQ(receive_into(out, 299), static_cast<int16_t>(n - 1)) << n;
        EXPECT_EQ(Bytes(out, out + n), p) << n;
        EXPECT_EQ(packets.receiver.seq, 1);
    }
}

TEST_F(PacketTest, SequenceNumbersWrap) {
    OpenSides sides;
    packets.sender.seq = 127;
    uint8_t p[4] = {0x64, 0, 0x50, 0};
    run_code([&] { return send_bin_data(p, 4); });
    EXPECT_EQ(last_heard()[5], 127);
    run_code([&] { return send_bin_data(p, 4); });
    EXPECT_EQ(last_heard()[5], 0);
    packet_ids ids;
    ASSERT_EQ(send_bin_data(&ids, pk_query), 0);
    // Packets 127 and 0 were built, so sender.seq is 1 and the query reports the number before it.
    EXPECT_EQ(ids.seq, 0) << "the last packet built";
    EXPECT_EQ(send_bin_data(nullptr, pk_step_back), 0);
    EXPECT_EQ(send_bin_data(nullptr, pk_step_back), 0);
    EXPECT_EQ(packets.sender.seq, 127) << "a step back from 0";
    ASSERT_EQ(send_bin_data(&ids, pk_query), 0);
    EXPECT_EQ(ids.seq, 126);

    packets.receiver.seq = 127;
    from_instrument(inst_packet(127, {1, 2, 3, 4}));
    uint8_t out[16];
    EXPECT_EQ(receive_into(out, 15), 3);
    EXPECT_EQ(packets.receiver.seq, 0);
}

TEST_F(PacketTest, DamagedPacketsGiveTheirCodes) {
    // Nine payload bytes, 22 on the wire: the header is bytes 0 to 7, the coded groups 8 to 18,
    // the checksum 19 and 20. With n = 7 the ninth payload byte would fall on index 8, hence the
    // -8 below.
    const Bytes good = inst_packet(0, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x86, 0x87, 0x08});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int16_t n;
        int16_t code;
    } cases[] = {
        {"byte 1 not 07", [](Bytes& m) { m[1] = 0x08; }, 15, -2},
        {"not to my ID", [](Bytes& m) { m[2] = 0x46; }, 15, -3},
        {"byte 3 not 7C", [](Bytes& m) { m[3] = 0x7D; }, 15, -4},
        {"not from the device", [](Bytes& m) { m[4] = 0x01; }, 15, -5},
        {"another number", [](Bytes& m) { m[5] = 0x01; }, 15, -6},
        {"count differs", [](Bytes& m) { m[7] = 0x0A; }, 15, -7},
        {"a byte lost", [](Bytes& m) { m.erase(m.begin() + 9); }, 15, -7},
        {"payload past n", [](Bytes&) {}, 7, -8},
        {"checksum", [](Bytes& m) { m[m.size() - 2] ^= 0x10; }, 15, -9},
        {"data byte changed", [](Bytes& m) { m[12] ^= 0x01; }, 15, -9},
        {"longer than the buffer", [](Bytes& m) { m.insert(m.begin() + 8, 300, 0x01); }, 15, -10},
        {"nothing", [](Bytes& m) { m.clear(); }, 15, -13},
    };
    for (const Case& c : cases) {
        OpenSides sides;
        Bytes m = good;
        c.damage(m);
        if (!m.empty()) from_instrument(m);
        uint8_t out[16];
        EXPECT_EQ(receive_into(out, c.n), c.code) << c.what;
        EXPECT_EQ(packets.receiver.seq, 0) << c.what << ": the expected number stays";
        // 200 ms outlast the longest message here, 322 bytes or about 103 ms, so the rest of a
        // refused packet is in before the flush and does not run into the next case.
        advance_us(200000);
        midi_flush();
    }
    uint8_t out[16];
    // The loop's OpenSides ended with its scope, so the receiver is closed again here.
    EXPECT_EQ(receive_into(out, 15), -20) << "receiver not open";
}

TEST_F(PacketTest, NumberStaysAfterAFailedCheck) {
    OpenSides sides;
    Bytes bad = inst_packet(0, {1, 2, 3, 4});
    bad[bad.size() - 2] ^= 0x01;
    from_instrument(bad);
    uint8_t out[16];
    EXPECT_EQ(receive_into(out, 15), -9);
    // The expected number is still 0 after the failed checksum, so the resend is taken; after it 1
    // is expected.
    from_instrument(inst_packet(0, {1, 2, 3, 4}));
    EXPECT_EQ(receive_into(out, 15), 3);
    from_instrument(inst_packet(0, {1, 2, 3, 4}));
    EXPECT_EQ(receive_into(out, 15), -6) << "a repeat of a packet already taken";
}

TEST_F(PacketTest, EmptyPacketFromTheInstrumentIsNotAnEsc) {
    OpenSides sides;
    from_instrument(inst_packet(0, {}));
    uint8_t out[16];
    // Zero bytes give the last index -1, which an Esc gives as well; receive_esc tells the two
    // apart, and the number moves on as for a packet with data.
    EXPECT_EQ(receive_into(out, 15), -1);
    EXPECT_EQ(packets.receive_esc, 0);
    EXPECT_EQ(packets.receiver.seq, 1);
}

TEST_F(PacketTest, OpenCloseAndQueryCodes) {
    // What pk_open reads: device 0, host 69 and the length with its low byte first, 0x013A = 314.
    uint8_t buf[400] = {0, 69, 0x3A, 0x01};
    packet_ids ids;
    EXPECT_EQ(send_bin_data(&ids, pk_query), -32);
    EXPECT_EQ(get_bin_data(&ids, pk_query), -32);
    EXPECT_EQ(send_bin_data(buf, 4), -20);
    EXPECT_EQ(send_bin_data(buf, pk_open), 0);
    EXPECT_EQ(packets.sender.length, 314);
    EXPECT_EQ(send_bin_data(buf, pk_open), -33);
    // The receiver is a side of its own: it opens, and later closes, independently of the sender.
    EXPECT_EQ(get_bin_data(buf, pk_open), 0);
    EXPECT_EQ(get_bin_data(buf, pk_open), -33);
    EXPECT_EQ(send_bin_data(nullptr, pk_close), 0);
    EXPECT_EQ(send_bin_data(nullptr, pk_close), -31);
    EXPECT_EQ(get_bin_data(nullptr, pk_close), 0);
    EXPECT_EQ(get_bin_data(nullptr, pk_close), -31);
    EXPECT_EQ(run_code(acko), -32);
    EXPECT_EQ(run_code(wait_ack), -32);
    EXPECT_EQ(run_code([] { return nak(0); }), -32);
}

// Waiting for the ACK of packet 3, with the device ID 0: all seven bytes
// count, so an ACK for another packet is not taken for this one.
TEST_F(PacketTest, AckRepliesToPacketThree) {
    struct Case {
        const char* what;
        Bytes reply;
        int16_t code;
    } cases[] = {
        {"the ACK", {0xF0, 0x07, 0x45, 0x7E, 0x00, 0x03, 0xF7}, 0},
        {"an ACK for packet 4", {0xF0, 0x07, 0x45, 0x7E, 0x00, 0x04, 0xF7}, -4},
        {"an ACK for packet 0", {0xF0, 0x07, 0x45, 0x7E, 0x00, 0x00, 0xF7}, -4},
        {"the NAK", {0xF0, 0x07, 0x45, 0x7F, 0x00, 0x03, 0xF7}, -5},
        {"from another device", {0xF0, 0x07, 0x45, 0x7E, 0x01, 0x03, 0xF7}, -4},
        {"eight bytes", {0xF0, 0x07, 0x45, 0x7E, 0x00, 0x03, 0x00, 0xF7}, -3},
        {"too long for the buffer", Bytes(21, 0x01), -2},
        {"nothing", {}, -33},
    };
    for (Case& c : cases) {
        if (c.code == -2) {
            // Turns the 21 filler bytes into one framed message, so that its length is what gives
            // -2.
            c.reply.front() = 0xF0;
            c.reply.back() = 0xF7;
        }
        if (!c.reply.empty()) from_instrument(c.reply);
        // No side is open here: wait_d_ack gets the device, the host and the packet number as
        // arguments.
        EXPECT_EQ(run_code([] { return wait_d_ack(0, 69, 3); }), c.code) << c.what;
        advance_us(20000);
        midi_flush();
    }
}

TEST_F(PacketTest, AckAndNakCarryTheRightNumbers) {
    OpenSides sides;
    from_instrument(inst_packet(0, {1, 2, 3, 4}));
    uint8_t out[16];
    ASSERT_EQ(receive_into(out, 15), 3);
    // acko names the packet last taken, the expected number less one: 1 - 1 = 0.
    EXPECT_EQ(run_code(acko), 0);
    EXPECT_EQ(last_heard(), (Bytes{0xF0, 0x07, 0x00, 0x7E, 0x45, 0x00, 0xF7})) << "packet 0";
    EXPECT_EQ(run_code([] { return nak(0); }), 0);
    EXPECT_EQ(last_heard(), (Bytes{0xF0, 0x07, 0x00, 0x7F, 0x45, 0x01, 0xF7}))
        << "the expected one";
}

// A packet refused for its content is asked for again by its own number,
// and the receiver takes the number back so that the resend is accepted.
TEST_F(PacketTest, RefusedContentIsNakedAndTheResendAccepted) {
    OpenSides sides;
    from_instrument(inst_packet(0, {0x64, 0x03, 0x50, 0x05}));
    uint8_t out[16];
    ASSERT_EQ(receive_into(out, 15), 3);
    // The packet was taken, so 1 is expected now. nak(-1) names 0 and puts receiver.seq back to
    // it; without that the resend would get -6.
    EXPECT_EQ(run_code([] { return nak(-1); }), 0);
    EXPECT_EQ(last_heard(), (Bytes{0xF0, 0x07, 0x00, 0x7F, 0x45, 0x00, 0xF7}));
    EXPECT_EQ(packets.receiver.seq, 0);
    from_instrument(inst_packet(0, {0x64, 0x01, 0x50, 0x05}));
    EXPECT_EQ(receive_into(out, 15), 3);
    EXPECT_EQ(out[1], 0x01);
}
