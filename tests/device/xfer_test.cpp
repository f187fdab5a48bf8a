// Transfers: opening, the handshake and its failures, closing, the spinner.
#include "device_fixture.h"
#include "pc/memory.h"

namespace {

// Fifteen bytes, so the last index is 14, the len=14 in the message of the first failure case. The
// byte at index 5 is the maker, which that case changes.
const Bytes identity_reply{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x64, 0x00,
                           0x01, 0x00, 0x05, 0x02, 0x05, 0x0C, 0xF7};

// The instrument's answers to the handshake, each of which a test may spoil.
std::vector<Bytes> handshake_answer(const Bytes& m, const std::function<void(Bytes&)>& spoil) {
    Bytes a;
    if (m.size() == 6 && m[1] == 0x7E) {
        a = identity_reply;
    } else if (m.size() == 10 && m[3] >= 0x78 && m[3] <= 0x7A) {
        // A reply is the sync message with its two IDs exchanged and its code one higher: 78 from
        // 69 to 0 is answered by 79 from 0 to 69.
        a = m;
        a[2] = m[4];
        a[3] = static_cast<uint8_t>(m[3] + 1);
        a[4] = m[2];
    } else {
        // Other messages, such as the closing 7B, get no answer. Returning here also keeps the
        // empty message from spoil, which indexes into it.
        return {};
    }
    spoil(a);
    return {a};
}

class XferTest : public DeviceTest {
  protected:
    AnsweringPeer peer;
    int16_t setup() {
        return run_code([] { return xfer_setup(0, 69, 256); });
    }
    // Holds after a close and after each failed setup alike: no buffer, and neither packet side
    // open.
    void expect_closed() {
        EXPECT_EQ(xfer.xfer_buffer, nullptr);
        EXPECT_EQ(packets.sender.open, 0);
        EXPECT_EQ(packets.receiver.open, 0);
    }
};

} // namespace

TEST_F(XferTest, OpensAndClosesWithTheInstrument) {
    EXPECT_EQ(xfer_length(256), 314);
    ASSERT_EQ(setup(), 0);
    ASSERT_NE(xfer.xfer_buffer, nullptr);
    // The buffer starts with the instrument's ID 0, then 0x45, which is 69, then the length with
    // its low byte first: 3A 01 is 0x13A, or 314.
    EXPECT_EQ(Bytes(xfer.xfer_buffer, xfer.xfer_buffer + 4), (Bytes{0x00, 0x45, 0x3A, 0x01}));
    EXPECT_EQ(packets.sender.open, 1);
    EXPECT_EQ(packets.receiver.length, 314);
    EXPECT_TRUE(screen_has(" MIDI Transfer! : (Wait or [Esc] to Abort)")) << hpc.screen();
    advance_us(5000); // the last sync message is still on the wire
    auto syncs = received(sim::MsgKind::sync);
    ASSERT_EQ(syncs.size(), 4u);
    EXPECT_EQ(syncs[0]->bytes, (Bytes{0xF0, 0x07, 0x00, 0x78, 0x45, 0x01, 0x01, 0x01, 0x00, 0xF7}));
    EXPECT_EQ(syncs[3]->bytes[3], 0x7B);
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 1u);
    EXPECT_EQ(run_code(xfer_close), 0);
    expect_closed();
}

TEST_F(XferTest, SpinnerAdvancesWithEachTransfer) {
    xfer = XferState{}; // as the program starts, without a reset
    std::string shown;
    for (int i = 0; i < 6; i++) {
        ASSERT_EQ(setup(), 0);
        shown += xfer.transfer_spinner;
        // Each transfer must be closed, since a setup while one is open is refused with -5. The
        // spinner has five characters, so the sixth transfer shows the first one again.
        run_code(xfer_close);
    }
    EXPECT_EQ(shown, ":*# .:");
}

TEST_F(XferTest, SecondCloseHasNoBuffer) {
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(run_code(xfer_close), 0);
    // The message waits for a key; keys_left below shows that the space was taken.
    hpc.keys(" ");
    EXPECT_EQ(run_code(xfer_close), -11);
    EXPECT_TRUE(screen_has("xfer_su error -8 no buf alloc")) << hpc.screen();
    EXPECT_EQ(hpc.keys_left(), 0);
}

TEST_F(XferTest, HandshakeFailures) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* text;
    } cases[] = {
        {"another maker",
         [](Bytes& a) {
             if (a[1] == 0x7E) a[5] = 0x08;
         },
         "First Sync msg Error len=14"},
        {"reply to 79",
         [](Bytes& a) {
             if (a[3] == 0x7A) a[3] = 0x7C;
         },
         "Second Sync msg Error"},
        {"reply to 7A",
         [](Bytes& a) {
             if (a[3] == 0x7B) a[3] = 0x7D;
         },
         "Sync Three msg Error"},
        {"nothing answers", nullptr, "Retrys Fail Sync# 1"},
    };
    for (const Case& c : cases) {
        peer.heard.clear();
        // The empty function is written out with its type so that both branches convert to one
        // type. The lambda refers to c, an element of cases, which outlives the loop's turns; the
        // last case leaves peer.answer empty.
        peer.answer = c.spoil ? [&](const Bytes& m) { return handshake_answer(m, c.spoil); }
                              : std::function<std::vector<Bytes>(const Bytes&)>();
        start("peer", &peer);
        pc::con_clrscr();
        EXPECT_EQ(setup(), -33) << c.what;
        EXPECT_TRUE(screen_has(c.text)) << c.what << "\n" << hpc.screen();
        size_t requests = 0;
        // Every attempt begins with the six-byte identity request, so counting these counts the
        // attempts, however far each one got.
        for (const Bytes& m : peer.heard)
            requests += m.size() == 6 && m[1] == 0x7E;
        EXPECT_EQ(requests, 4u) << c.what << ": four attempts";
        expect_closed();
    }
    // The screen is cleared for each case, so this belongs to the last one, where nothing answers.
    EXPECT_TRUE(screen_has("Sys_excl_in -33"));
}

TEST_F(XferTest, EscWhileTheRequestIsSentAborts) {
    // The key is already waiting when the first byte is to go out. Esc during a send ends the
    // whole setup with -1 and no further attempt.
    hpc.key_at(pc::now_us(), 27);
    advance_us(10);
    EXPECT_EQ(setup(), -1);
    EXPECT_TRUE(screen_has("Operator Abort!")) << hpc.screen();
    expect_closed();
}

TEST_F(XferTest, EscWhileAwaitingAReplyFailsOnlyThatAttempt) {
    peer.answer = nullptr;
    start("peer", &peer);
    // Six bytes take about 2 ms at MIDI speed, so after 20 ms the request is out and Esc falls in
    // the wait for its reply. That attempt ends, the others still follow, and the result is -33,
    // not -1.
    esc_after_us(20000);
    EXPECT_EQ(setup(), -33);
    EXPECT_EQ(peer.heard.size(), 4u);
}

TEST_F(XferTest, OpenTransferIsNotDisturbedByAnotherSetup) {
    ASSERT_EQ(setup(), 0);
    uint8_t* open_buffer = xfer.xfer_buffer;
    hpc.keys(" ");
    EXPECT_EQ(setup(), -5);
    EXPECT_TRUE(screen_has("xfersu -5 send_bin_data active"));
    // The refusal comes before any state is touched: same buffer, both sides still open, and the
    // close below succeeds.
    EXPECT_EQ(xfer.xfer_buffer, open_buffer);
    EXPECT_EQ(packets.sender.open, 1);
    EXPECT_EQ(packets.receiver.open, 1);
    EXPECT_EQ(run_code(xfer_close), 0);
}

TEST_F(XferTest, IdAbove127IsRefusedBeforeAnythingIsSent) {
    // MIDI data bytes have seven bits; 130 is 0x82 and would be read as a status byte inside the
    // message.
    EXPECT_EQ(run_code([] { return xfer_setup(130, 69, 256); }), xfer_bad_id);
    advance_us(100000);
    EXPECT_TRUE(inst.log.empty());
    expect_closed();
}

TEST_F(XferTest, NoMemoryForTheBuffer) {
    // The buffer for 256 data bytes takes 314, more than the 200 allowed here.
    pc::set_near_budget(200);
    EXPECT_EQ(setup(), -7);
    EXPECT_TRUE(screen_has("NOT ENOUGH MEMORY for Xfer_Setup")) << hpc.screen();
    expect_closed();
    advance_us(100000);
    EXPECT_TRUE(inst.log.empty()) << "nothing is sent";
}

// On an SB1 (interface kind 5) the input is on only around each receive, and
// the handshake still gets every reply.
TEST_F(XferTest, Sb1SwitchesTheInputPerReceive) {
    common('w', 269, kind_sb1);
    // Starts with the input off, so the replies get through only if each receive switches it on
    // itself.
    mcc_set_noslih();
    ASSERT_EQ(setup(), 0);
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih) << "input off between receives";
    EXPECT_EQ(run_code(xfer_close), 0);
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih);
}
