// Connecting the instrument and reading its display.
#include "device_fixture.h"

#include <cstring>

namespace {

class ConnectTest : public DeviceTest {
  protected:
    // Filled with 9s, so that a failed connection can be shown to have left the caller's bytes
    // alone.
    uint8_t info[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    char out[display_size] = {};

    int16_t connect(int16_t id, int16_t host = -69) {
        return run_code([&] { return con_px(id, host, info); });
    }
    // Mode "+" reads without showing the text on the screen; the empty mode shows it.
    int16_t display(int16_t id = 0, const char* mode = "") {
        return run_code([&] { return get_display(id, mode, out); });
    }
    std::string text() const { return std::string(out + display_text_at); }
    Bytes info_bytes() const { return Bytes(info, info + 8); }
};

} // namespace

TEST_F(ConnectTest, ConnectFillsDeviceInfo) {
    EXPECT_EQ(connect(0), 0);
    // Bytes 0 to 3 are the id line, 4 and 5 the engine 5.2, 6 and 7 the revision 5.12.
    EXPECT_EQ(info_bytes(), (Bytes{0x64, 0x00, 0x01, 0x00, 5, 2, 5, 12}));
    EXPECT_TRUE(screen_has("ID= 64$ 0$ 1$ 0$")) << hpc.screen();
    EXPECT_TRUE(screen_has("Eng= 5.2 Rev= 5.12"));
    EXPECT_FALSE(screen_has("Device Connected")) << "a negative host ID is quiet";
    EXPECT_EQ(common('r', 3, 0), 0);
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 2u) << "con_px's and the handshake's";
    EXPECT_EQ(connect(0, 69), 0);
    EXPECT_TRUE(screen_has("Device Connected"));
}

TEST_F(ConnectTest, IdAbove127ConnectsWithoutTheIdentityRequest) {
    // An id above 127 stands for the device id plus 128, so 130 reaches device 2.
    inst.settings.device_id = 2;
    EXPECT_EQ(connect(130), 0);
    // With no identity reply there are no versions to fill in; only the device id is set, in byte
    // 2.
    EXPECT_EQ(info_bytes(), (Bytes{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(screen_has("Eng= 0.0 Rev= 0.0")) << hpc.screen();
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 1u) << "only the handshake's";
    EXPECT_EQ(received(sim::MsgKind::sync).at(0)->bytes[2], 2);
}

TEST_F(ConnectTest, IdThatNoMessageCanCarryIsRefused) {
    struct Case {
        // A negative host id is valid as the quiet form, but -32768 has no positive counterpart in
        // 16 bits, so turning its sign would not give a usable id.
        int16_t id, host;
    } cases[] = {{300, -69}, {-200, -69}, {-32768, -69}, {0, 200}, {0, -32768}};
    for (const Case& c : cases) {
        EXPECT_EQ(connect(c.id, c.host), connect_bad_id) << c.id << " " << c.host;
        // Time for a message to arrive, so that the empty log proves that none was sent.
        advance_us(100000);
        EXPECT_TRUE(inst.log.empty()) << c.id << " " << c.host;
        EXPECT_EQ(info_bytes(), Bytes(8, 9));
        EXPECT_EQ(common('r', 3, 0), 0);
    }
}

TEST_F(ConnectTest, LoopTest) {
    start("loop");
    // A negative id asks for the loop test, with 5 as the byte to send round.
    int16_t r = connect(-5);
    EXPECT_EQ(r, 5 - 300) << "the reply's index less 300, never 0";
    EXPECT_TRUE(screen_has("Loop Test PASSED: 5 out")) << hpc.screen();
    EXPECT_TRUE(screen_has("                  5  in"));
    EXPECT_EQ(info_bytes(), Bytes(8, 9));
}

// Something else answers on the loop: its byte 2 is shown beside the one sent.
TEST_F(ConnectTest, LoopTestWithAnotherAnswer) {
    AnsweringPeer other;
    // Five bytes, so the last index is 4 and the result 4 - 300 = -296; byte 2 is 6 where 5 was
    // sent, which fails the test.
    other.answer = [](const Bytes&) { return std::vector<Bytes>{{0xF0, 0x7E, 0x06, 0x01, 0xF7}}; };
    start("peer", &other);
    EXPECT_EQ(connect(-5), 4 - 300);
    EXPECT_TRUE(screen_has("Loop Test FAILED: 5 out")) << hpc.screen();
    EXPECT_TRUE(screen_has("                  6 in")) << hpc.screen();
    EXPECT_EQ(info_bytes(), Bytes(8, 9));
}

TEST_F(ConnectTest, LoopTestRefusedOnAnSb1) {
    // Slot 269 holds the interface's kind, which the loop test looks at before it sends.
    common('w', 269, kind_sb1);
    int16_t r = connect(-5);
    EXPECT_NE(r, 0);
    EXPECT_NE(r, -1) << "not taken for the operator's Esc";
    EXPECT_TRUE(screen_has("Loop Test Will Not Work")) << hpc.screen();
    EXPECT_TRUE(screen_has("on SBC 1.0 Cards"));
    advance_us(100000);
    EXPECT_TRUE(inst.log.empty()) << "no request sent";
    EXPECT_EQ(common('r', 3, 0), 0);
}

// Both end with the input off and slot 3 back at 0, whatever the path.
TEST_F(ConnectTest, InputIsOffAfterwards) {
    ASSERT_EQ(connect(0), 0);
    // mcc_noslih as the handler means that the input is off.
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih);
    common('w', 3, 1);
    ASSERT_EQ(display(0, "+"), 0);
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih);
    AnsweringPeer silent;
    start("peer", &silent);
    // The third path is the failure: with no answer at all the input has to be turned off too.
    EXPECT_EQ(connect(0), -333);
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih);
}

TEST_F(ConnectTest, NoInstrument) {
    struct Case {
        int16_t kind;
        const char* text;
    } cases[] = {{kind_mpu_uart, "CONNECT FAIL - Check Cables, IRQ!"},
                 {kind_mpu, "CONNECT FAIL - Check Cables!"}};
    for (const Case& c : cases) {
        AnsweringPeer silent;
        // start opens the port with this member, so it is set first.
        kind = c.kind;
        start("peer", &silent);
        // The second text is the beginning of neither case's leftovers only if the screen is
        // cleared between them.
        pc::con_clrscr();
        EXPECT_EQ(connect(0), -333);
        EXPECT_TRUE(screen_has(c.text)) << hpc.screen();
        EXPECT_EQ(silent.heard.size(), 4u) << "four Identity Requests";
        EXPECT_EQ(info_bytes(), Bytes(8, 9)) << "unchanged";
        EXPECT_EQ(common('r', 3, 0), 0);
    }
}

TEST_F(ConnectTest, TransfersAfterTheConnection) {
    ASSERT_EQ(connect(0), 0);
    // A connection leaves slot 3 at 0, so it is set by hand before the transfers.
    common('w', 3, 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(run_code([] { return xfer_setup(0, 69, 256); }), 0);
        EXPECT_EQ(run_code(xfer_close), 0);
    }
    advance_us(5000);
    EXPECT_EQ(inst.count(sim::MsgKind::sync), 16u);
}

TEST_F(ConnectTest, DisplayStartsAsNoDisplay) {
    // 6 + 12 + 36 = 54 characters, and 55 bytes with the closing zero.
    std::string expect = std::string(6, ' ') + "NO DISPLAY\n\r" + std::string(36, ' ');
    EXPECT_EQ(std::string(display_buffer), expect);
    EXPECT_EQ(expect.size() + 1, 55u);
}

TEST_F(ConnectTest, DisplayReadFromTheInstrument) {
    EXPECT_EQ(run_code([] { return get_display(0, "", display_buffer); }), 0);
    EXPECT_EQ(std::string(display_buffer + 6), "PLAY    Ch01 000\r\nProgram 000     ");
    EXPECT_TRUE(screen_has("PLAY    Ch01 000")) << hpc.screen();
    auto reqs = received(sim::MsgKind::display_request);
    ASSERT_EQ(reqs.size(), 1u);
    // The peer made by display_reply knows this request by its 7 bytes and the 0x7F at index 5.
    EXPECT_EQ(reqs[0]->bytes, (Bytes{0xF0, 0x07, 0x00, 0x64, 0x01, 0x7F, 0xF7}));
}

TEST_F(ConnectTest, QuietReadShowsNothing) {
    EXPECT_EQ(display(0, "+"), 0);
    EXPECT_EQ(text().substr(0, 16), "PLAY    Ch01 000");
    EXPECT_FALSE(screen_has("PLAY"));
}

TEST_F(ConnectTest, DisplayTexts) {
    struct Case {
        const char* what;
        Bytes text;
        int16_t result;
        std::string shown;
    } cases[] = {
        {"CR is no line end", {'A', 0x0D, 'B', 0x0A, 'C'}, 0, "A?B\r\nC"},
        {"36 characters: 43 bytes", Bytes(36, 'x'), 0, std::string(36, 'x')},
        {"37 characters: too long", Bytes(37, 'x'), -2, "?"},
        {"many line ends are cut at the buffer's end", Bytes(36, 0x0A), 0, ""},
    };
    for (const Case& c : cases) {
        AnsweringPeer peer;
        peer.answer = display_reply(c.text);
        start("peer", &peer);
        // No zero is left in the buffer, so the end of the text found below must have been written
        // by the read itself.
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(display(0, "+"), c.result) << c.what;
        if (c.shown.empty()) {
            std::string t(out + display_text_at);
            // One byte of the space behind display_text_at is for the closing zero.
            EXPECT_LE(t.size(), size_t(display_size - display_text_at - 1)) << c.what;
            EXPECT_EQ(t.substr(0, 4), "\r\n\r\n") << c.what;
        } else {
            EXPECT_EQ(text(), c.shown) << c.what;
        }
    }
    EXPECT_TRUE(screen_has("DISPLAY FAILED")) << "quiet reads still show failures";
    EXPECT_TRUE(screen_has("Buffer Too Small")) << hpc.screen();
}

TEST_F(ConnectTest, DisplayWithNoAnswer) {
    AnsweringPeer silent;
    start("peer", &silent);
    // Silence still returns 0, unlike a text that is too long; the caller sees the failure by the
    // "?" and the message.
    EXPECT_EQ(display(), 0);
    EXPECT_EQ(text(), "?");
    EXPECT_TRUE(screen_has("DISPLAY FAILED")) << hpc.screen();
    EXPECT_TRUE(screen_has("No Response"));
    // The request is sent four times before the read gives up.
    EXPECT_EQ(silent.heard.size(), 4u);
}
