// Object messages against the simulated instrument: what is sent, resends,
// NAKs, and the texts of the failure codes.
#include "device_fixture.h"
#include "pc/memory.h"
#include "shell/words.h"

namespace {

class InstMsgTest : public DeviceTest {
  protected:
    uint8_t reply[reply_buffer] = {};

    void SetUp() override {
        DeviceTest::SetUp();
        Bytes data(300);
        for (size_t i = 0; i < data.size(); i++)
            data[i] = static_cast<uint8_t>(i * 7);
        sim::store_put(inst.store, 80, 5, sim::ram_zone, "Grand Piano", data);
        ASSERT_EQ(run_code([] { return xfer_setup(0, 69, 256); }), 0);
    }
    void TearDown() override {
        if (xfer.xfer_buffer) run_code(xfer_close);
        DeviceTest::TearDown();
    }
    int16_t send(int16_t type, int16_t obj, int16_t id, int32_t length = 0, int32_t offset = 0,
                 const uint8_t* data = nullptr) {
        return run_code([&] { return inst_msg(type, obj, id, length, offset, data); });
    }
    int16_t wait(int16_t type, int16_t obj, int16_t id, int16_t size = reply_buffer) {
        return run_code([&] { return wait_inst_msg(type, obj, id, reply, size); });
    }
    std::vector<Bytes> requests() const {
        std::vector<Bytes> out;
        for (const auto* m : received(sim::MsgKind::packet))
            out.push_back(m->payload);
        return out;
    }
};

} // namespace

TEST_F(InstMsgTest, DirectoryEntryOfOneProgram) {
    ASSERT_EQ(send(im_dir_request, 80, 5), 0);
    EXPECT_EQ(requests().back(), (Bytes{0x64, 0x00, 0x50, 0x05}));
    ASSERT_EQ(wait(im_dir_entry, 80, 5), 27);
    EXPECT_EQ(Bytes(reply, reply + 4), (Bytes{0x64, 0x01, 0x50, 0x05}));
    EXPECT_EQ(get_be32(reply + 4), 300u);
    EXPECT_EQ(get_be32(reply + 8), 0x5052414Du);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply + 12), 11), "Grand Piano");
}

TEST_F(InstMsgTest, RequestSizes) {
    uint8_t data[300] = {};
    struct Case {
        int16_t type;
        int32_t length, offset;
        size_t sent;
    } cases[] = {{im_dir_request, 0, 0, 4},     {im_create_request, 240, 0, 8},
                 {im_read_request, 300, 0, 12}, {im_write_chunk, 116, 116, 128},
                 {im_write_chunk, 0, 300, 12},  {im_delete_request, 0, 0, 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(send(c.type, 80, 9, c.length, c.offset, data), 0) << c.type;
        Bytes sent = requests().back();
        EXPECT_EQ(sent.size(), c.sent) << c.type;
        if (c.sent >= 12 && c.length == 0) {
            EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 12), Bytes(8, 0))
                << "an empty chunk carries no offset";
        }
        advance_us(200000); // replies that no one waits for
        midi_flush();
    }
    Bytes create = requests()[1];
    EXPECT_EQ(create, (Bytes{0x64, 0x04, 0x50, 0x09, 0x00, 0x00, 0x00, 0xF0}));
}

// With the ACK and the reply lost the ACK wait runs out and the request
// goes again with its number.
TEST_F(InstMsgTest, LostAckIsResentWithTheSameNumber) {
    inst.faults.drop_acks = 1;
    inst.faults.drop_packets = 1;
    ASSERT_EQ(send(im_dir_request, 80, 5), 0);
    auto packets_heard = received(sim::MsgKind::packet);
    ASSERT_EQ(packets_heard.size(), 2u);
    EXPECT_EQ(packets_heard[0]->bytes[5], packets_heard[1]->bytes[5]);
    EXPECT_EQ(wait(im_dir_entry, 80, 5), 27);
    EXPECT_FALSE(screen_has("First not F0")) << hpc.screen();
}

// The reply comes where the ACK was awaited, too long for the ACK buffer: it
// shows that the request arrived, so the request is not sent again (which
// an instrument may carry out twice); the reply is asked for again whole
// and the rest of the cut one is dropped without a report.
TEST_F(InstMsgTest, ReplyInPlaceOfALostAckStandsForIt) {
    inst.faults.drop_acks = 1;
    ASSERT_EQ(send(im_dir_request, 80, 5), 0);
    EXPECT_EQ(wait(im_dir_entry, 80, 5), 27);
    EXPECT_EQ(get_be32(reply + 4), 300u);
    advance_us(100000);
    EXPECT_EQ(received(sim::MsgKind::packet).size(), 1u);
    EXPECT_EQ(inst.count(sim::MsgKind::nak), 1u);
    EXPECT_FALSE(screen_has("First not F0")) << hpc.screen();
}

// Answers left from before are passed over: an ACK for an earlier number
// where the ACK is awaited, an ACK where a reply is awaited, and a repeat of
// the reply packet just taken (acknowledged again, never NAKed).
TEST_F(InstMsgTest, LeftoverAnswersArePassedOver) {
    inst.faults.repeat_packets = 1; // the first chunk
    ASSERT_EQ(send(im_read_request, 80, 5, 300, 0), 0);
    for (int16_t want : {127, 127, 79, 11}) {
        EXPECT_EQ(wait(im_data_chunk, 80, 5), want);
        if (want == 127) inst.send_now({0xF0, 0x07, 0x45, 0x7E, 0x00, 0x00, 0xF7}, pc::now_us());
    }
    ASSERT_EQ(send(im_dir_request, 80, 5), 0);
    EXPECT_EQ(wait(im_dir_entry, 80, 5), 27);
    advance_us(100000);
    EXPECT_EQ(inst.count(sim::MsgKind::nak), 0u);
    EXPECT_EQ(received(sim::MsgKind::packet).size(), 2u) << "no request sent twice";
    EXPECT_EQ(inst.count(sim::MsgKind::ack), 6u) << "the repeat acknowledged again";
}

TEST_F(InstMsgTest, FourNaksGiveNakThreeTimes) {
    inst.faults.nak_packets = 4;
    EXPECT_EQ(send(im_dir_request, 80, 5), -105);
    hpc.keys(" ");
    run([] { inst_report(-105); });
    EXPECT_TRUE(screen_has("Send Inst Msg -NAK Three Times")) << hpc.screen();
    EXPECT_TRUE(screen_has("Press Any Key"));
}

TEST_F(InstMsgTest, NoAckFourTimesGivesTimeOut) {
    inst.faults.drop_acks = 4;
    inst.faults.drop_packets = 4;
    EXPECT_EQ(send(im_dir_request, 80, 5), -133);
    EXPECT_EQ(received(sim::MsgKind::packet).size(), 4u);
}

TEST_F(InstMsgTest, LostReplyIsAskedForAgain) {
    inst.faults.drop_packets = 1;
    ASSERT_EQ(send(im_dir_request, 80, 5), 0);
    EXPECT_EQ(wait(im_dir_entry, 80, 5), 27);
    EXPECT_EQ(inst.count(sim::MsgKind::nak), 1u);
}

// A reply for another object type is refused by its number, and the
// instrument's resend of that number is then accepted.
TEST_F(InstMsgTest, ReplyWithWrongContentIsNakedAndAwaitedAgain) {
    struct Case {
        int sim::Faults::*knob;
        int16_t code;
    } cases[] = {{&sim::Faults::wrong_type, -221},
                 {&sim::Faults::wrong_object_type, -222},
                 {&sim::Faults::wrong_id, -223}};
    for (const Case& c : cases) {
        inst.faults.*c.knob = 1;
        ASSERT_EQ(send(im_dir_request, 80, 5), 0);
        EXPECT_EQ(wait(im_dir_entry, 80, 5), 27) << c.code;
        inst.faults.*c.knob = 4;
        ASSERT_EQ(send(im_dir_request, 80, 5), 0);
        EXPECT_EQ(wait(im_dir_entry, 80, 5), c.code);
        inst.faults.*c.knob = 0;
        advance_us(100000);
        send(im_dir_request, 80, 5); // the dialogue goes on in step
        EXPECT_EQ(wait(im_dir_entry, 80, 5), 27) << c.code;
    }
    hpc.keys(" ");
    run([] { wait_inst_report(-222); });
    EXPECT_TRUE(screen_has("Wait Ins Msg - Unknown Error # -222")) << hpc.screen();
}

TEST_F(InstMsgTest, SmallBufferIsRefusedWithoutReceiving) {
    EXPECT_EQ(wait(im_dir_entry, 80, 5, 11), -288);
    EXPECT_EQ(inst.count(sim::MsgKind::nak) + inst.count(sim::MsgKind::ack), 0u);
}

TEST_F(InstMsgTest, ObjectReadInChunks) {
    ASSERT_EQ(send(im_read_request, 80, 5, 300, 0), 0);
    Bytes object(300);
    std::vector<uint32_t> lengths;
    for (;;) {
        int16_t r = wait(im_data_chunk, 80, 5);
        ASSERT_GE(r, 11);
        uint32_t len = get_be32(reply + 4), at = get_be32(reply + 8);
        lengths.push_back(len);
        if (len == 0) break;
        ASSERT_LE(at + len, object.size());
        std::copy(reply + 12, reply + 12 + len, object.begin() + at);
    }
    EXPECT_EQ(lengths, (std::vector<uint32_t>{116, 116, 68, 0}));
    EXPECT_EQ(object, sim::store_answer(inst.store, 80, 5)->data);
}

TEST_F(InstMsgTest, ReportTexts) {
    struct Case {
        bool send_side;
        int16_t code;
        const char* text;
    } cases[] = {
        {true, -134, "Send Inst Msg -Dvr data overrun"},
        {true, -133, "Send Inst Msg -Time Out"},
        {true, -107, "Send Inst Msg -Out of Memory"},
        {true, -104, "Send Inst Msg -Rply Not ACK or NAK"},
        {true, -103, "Send Inst Msg -Ack msg len > Ack"},
        {true, -102, "Send Inst Msg -Ack msg > buff"},
        {true, -110, "Send Inst Msg -Unknown Error # -110 "},
        {false, -214, "Wait Ins Msg - Drvr Buf Data Overrun"},
        {false, -213, "Wait Ins Msg - Time out "},
        {false, -210, "Wait Ins Msg - Buffer data to sml"},
        {false, -209, "Wait Ins Msg - Checksum Error"},
        {false, -208, "Wait Ins Msg - Data buf too small"},
        {false, -207, "Wait Ins Msg - Len != calc Len"},
        {false, -206, "Wait Ins Msg - Wrong Packet"},
        {false, -205, "Wait Ins Msg - Not from Src ID"},
        {false, -204, "Wait Ins Msg - Byte 4 wrong"},
        {false, -203, "Wait Ins Msg - Return not my ID"},
        {false, -202, "Wait Ins Msg - Not Inst message"},
        {false, -288, "Wait Ins Msg - Unknown Error # -288 "},
    };
    for (const Case& c : cases) {
        pc::con_clrscr();
        hpc.keys(" ");
        run([&] { c.send_side ? inst_report(c.code) : wait_inst_report(c.code); });
        EXPECT_TRUE(screen_has(c.text)) << c.code << "\n" << hpc.screen();
        EXPECT_TRUE(screen_has("Press Any Key")) << c.code;
        EXPECT_EQ(hpc.keys_left(), 0) << c.code;
    }
    pc::con_clrscr();
    int bells = hpc.bells();
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(run([] { inst_report(-1); }), harness::HeadlessPc::returned) << "no key wait";
    EXPECT_TRUE(screen_has("Operator Abort!"));
    EXPECT_GT(hpc.bells(), bells);
    EXPECT_GE(pc::now_us() - t0, 1500000u);
}

// The write chunk's copy lives only during its inst_msg, also when it fails.
TEST_F(InstMsgTest, WriteChunkCopyIsFreedOnEveryPath) {
    uint8_t data[300] = {};
    uint32_t before = pc::near_free_space();
    ASSERT_EQ(send(im_write_chunk, 80, 9, 116, 0, data), 0);
    EXPECT_EQ(pc::near_free_space(), before);
    advance_us(200000); // its reply, that no one waits for
    midi_flush();
    inst.faults.drop_acks = 4;
    inst.faults.drop_packets = 4;
    EXPECT_EQ(send(im_write_chunk, 80, 9, 116, 0, data), -133);
    EXPECT_EQ(pc::near_free_space(), before);
    size_t sent = received(sim::MsgKind::packet).size();
    pc::set_near_budget(0);
    EXPECT_EQ(send(im_write_chunk, 80, 9, 116, 0, data), -107);
    EXPECT_EQ(received(sim::MsgKind::packet).size(), sent) << "nothing sent without the copy";
}
