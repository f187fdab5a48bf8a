// The Music Feature card driver against the virtual card, and the port
// layer's kind 3 over it.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/music_feature.h"
#include "pc/pic.h"
#include "pc/wire.h"

#include <string>

namespace {

using pc::ProtocolByte;

constexpr const char* card_at_2 = "2A20,2";

class PcmfTest : public MidiFixture {
  protected:
    void SetUp() override { start_card(card_at_2); }
    // Starts the machine afresh with this card and no MPU-401, so a test can call it again in a
    // loop to swap the card set up by SetUp.
    void start_card(const char* card) { start_machine("none", "none", {{"musicfeature", card}}); }
    // The protocol bytes the card took, commands and parameters apart.
    static std::vector<ProtocolByte> protocol() {
        // The log also holds MIDI data, marked false. Parameters carry the same true mark as
        // commands, so they stay in the list.
        std::vector<ProtocolByte> out;
        for (const ProtocolByte& p : pc::music_feature_log())
            if (p.command) out.push_back(p);
        return out;
    }
};

ProtocolByte cmd(uint8_t b) {
    return {b, true};
}

// Command E2h and its five parameters. The two set-ups differ in the last parameter alone: 00h for
// THRU off, 1Fh for THRU on.
const std::vector<ProtocolByte> setup_thru_off = {cmd(0xE2), cmd(0x1F), cmd(0x1F),
                                                  cmd(0x00), cmd(0x00), cmd(0x00)};
const std::vector<ProtocolByte> setup_thru_on = {cmd(0xE2), cmd(0x1F), cmd(0x1F),
                                                 cmd(0x00), cmd(0x00), cmd(0x1F)};

TEST_F(PcmfTest, OpenProvesCardCommandsAndLine) {
    int earlier = 0;
    pc::set_vect(0x0A, [&earlier] {
        ++earlier;
        pc::port_out(0x20, 0x20);
    });
    uint8_t mask = pc::port_in(0x21);
    ASSERT_EQ(pcc_open(0x2A20, 2), 1);
    EXPECT_EQ(protocol(), (std::vector<ProtocolByte>{cmd(0xE5), cmd(0xD0)}));
    EXPECT_EQ(pcmf.MIDI_LEVEL, 0x0A);
    // The mask with only the line's own bit clear: 1 << 2 is 04h, and FFh less 04h is FBh.
    EXPECT_EQ(pcmf.IMASK, 0xFB);
    EXPECT_EQ(pc::port_in(0x21) & 0x04, 0) << "line left masked";
    EXPECT_EQ(pcmf.TCRVAL, 0xC0);
    EXPECT_EQ(pc::music_feature_tcr(), 0xC0);
    EXPECT_EQ(pcmf.SLIH_RTN, pcc_noslih) << "an open ends with input off";
    EXPECT_EQ(earlier, 0) << "the answer to D0h went to the earlier handler";

    pcc_set_receiveslih();
    uint8_t b = 0x90;
    pc::wire_peer_send(&b, 1, pc::now_us());
    advance_us(2 * pc::midi_byte_us);
    EXPECT_EQ(pcc_get(), 0x90);

    pc::music_feature_clear_log();
    pcc_close();
    EXPECT_EQ(protocol(), (std::vector<ProtocolByte>{cmd(0xE5)}));
    EXPECT_EQ(pc::music_feature_tcr(), 0);
    EXPECT_EQ(pcmf.INSTALL, 0);
    // The bit is set whatever it was before the open, so the expected value is the old mask with
    // 04h added, not the old mask itself.
    EXPECT_EQ(pc::port_in(0x21), mask | 0x04) << "the close leaves the line masked";
    // This calls the vector directly, so the masked line does not keep the handler from running.
    pc::int_call(0x0A);
    EXPECT_EQ(earlier, 1) << "the earlier handler is not back on the vector";

    pc::music_feature_clear_log();
    pcc_close(); // not installed: nothing happens
    EXPECT_TRUE(pc::music_feature_log().empty());
}

// The handler takes an interrupt only when TSR shows the card raised it: a
// foreign one goes to the earlier handler untouched. Its own: TCR 80h while
// it serves, the byte to the second level, the EOI, then TCR C0h.
TEST_F(PcmfTest, HandlerTestsTheCardFirst) {
    int earlier = 0;
    pc::set_vect(0x0A, [&earlier] {
        ++earlier;
        pc::port_out(0x20, 0x20);
    });
    ASSERT_EQ(pcc_open(0x2A20, 2), 1);
    pcc_set_receiveslih();
    // With interrupts off, the byte handed over below cannot enter the handler by itself. Each run
    // of the handler is then one int_call, and the trace holds the writes of that run.
    pc::int_disable();
    pc::port_trace(true);
    pc::int_call(0x0A);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(pc::port_writes(), (std::vector<pc::PortAccess>{{0x20, 0x20}}));

    pc::music_feature_to_host(0x90, false);
    // Switching the trace on again starts an empty list, so the EOI of the foreign interrupt is
    // not in the writes compared below.
    pc::port_trace(true);
    pc::int_call(0x0A);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(pc::port_writes(),
              (std::vector<pc::PortAccess>{{0x2A28, 0x80}, {0x20, 0x20}, {0x2A28, 0xC0}}));
    pc::port_trace(false);
    pc::int_enable();
    EXPECT_EQ(pcc_get(), 0x90);
    EXPECT_EQ(pcc_get(), -1);
}

TEST_F(PcmfTest, OpenResultsByCardFault) {
    struct Case {
        const char* name;
        const char* card;
        std::function<void()> fault;
        int16_t irq;
        int16_t result;
        std::vector<ProtocolByte> sent; // protocol bytes, close included
    };
    const Case cases[] = {
        {"present", card_at_2, [] {}, 2, 1, {cmd(0xE5), cmd(0xD0), cmd(0xE5)}},
        {"absent", "none", [] {}, 2, 0, {}},
        {"other address", "2A30,2", [] {}, 2, 0, {}},
        {"no echo",
         card_at_2,
         [] { pc::music_feature_faults().no_echo = true; },
         2,
         0,
         {cmd(0xE5)}},
        {"no answer to D0h",
         card_at_2,
         [] { pc::music_feature_faults().unanswered = 0xD0; },
         2,
         0,
         {cmd(0xE5), cmd(0xD0), cmd(0xE5)}},
        {"never ready", card_at_2, [] { pc::music_feature_faults().not_ready = true; }, 2, 0, {}},
        {"no interrupt",
         card_at_2,
         [] { pc::music_feature_faults().no_irq = true; },
         2,
         0,
         {cmd(0xE5), cmd(0xD0), cmd(0xE5)}},
        {"other line", "2A20,5", [] {}, 2, 0, {cmd(0xE5), cmd(0xD0), cmd(0xE5)}},
        {"line 9", card_at_2, [] {}, 9, 0, {}},
        {"line 1", card_at_2, [] {}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_card(c.card);
        c.fault();
        uint8_t masks[2] = {pc::port_in(0x21), pc::port_in(0xA1)};
        int timer = 0;
        pc::set_vect(0x08, [&timer] { ++timer; });
        EXPECT_EQ(pcc_open(0x2A20, c.irq), c.result);
        EXPECT_EQ(pcmf.INSTALL, c.result);
        EXPECT_EQ(pcmf.SLIH_RTN, pcc_noslih);
        if (c.result == 0) {
            EXPECT_EQ(pc::port_in(0x21) & ~0x04 & 0xFF, masks[0] & ~0x04 & 0xFF);
            EXPECT_EQ(pc::port_in(0xA1), masks[1]);
            pc::int_call(0x08);
            EXPECT_EQ(timer, 1) << "a system vector was hooked";
        }
        pcc_close();
        EXPECT_EQ(protocol(), c.sent);
    }
}

TEST_F(PcmfTest, SecondOpenReturnsAtOnceWithInputOff) {
    ASSERT_EQ(pcc_open(0x2A20, 2), 1);
    pcc_set_receiveslih();
    pc::music_feature_clear_log();
    pc::port_trace(true);
    // Unlike mcc_open, which returns 2 here, this gives 1 again and keeps the first address and
    // line. It still turns input off, so a caller has to call pcc_set_receiveslih again
    // afterwards.
    EXPECT_EQ(pcc_open(0x2A40, 5), 1);
    EXPECT_TRUE(pc::port_writes().empty());
    EXPECT_EQ(pcmf.SLIH_RTN, pcc_noslih);
    EXPECT_EQ(pcmf.MIDI_LEVEL, 0x0A);
    pc::port_trace(false);
}

// The classification of pcc_command, on a card that answers nothing: only
// the bytes to acknowledge wait, and fail.
TEST_F(PcmfTest, CommandClassification) {
    struct Case {
        int16_t b;
        uint8_t sent;
        int16_t result;
        uint8_t lastcmd;
    };
    // Bit 6 marks a command. With bit 6 clear, bit 7 asks for an acknowledge and is stripped
    // before sending: 89h goes out as 09h, 9Fh as 1Fh. The order of the rows matters, because a
    // parameter leaves LASTCMD at the last command sent: E2h up to the row for D0h.
    const Case cases[] = {
        {0xE2, 0xE2, 1, 0xE2}, // a command: no wait, the echo to expect
        {0x1F, 0x1F, 1, 0xE2}, // a parameter
        {0x89, 0x09, 0, 0xE2}, // a parameter to acknowledge with E2h's echo
        {0x9F, 0x1F, 0, 0xE2}, {0xD0, 0xD0, 1, 0xD0},
        {0x40, 0x40, 1, 0x40}, // bit 6 alone makes a command
        {0xE5, 0xE5, 0, 0xE5}, // the one command that is acknowledged
    };
    // On a card that echoes nothing, a wait can only fail, so result 0 marks the bytes that
    // waited. No open is needed for this; pcc_command works without the driver installed.
    pc::music_feature_faults().no_echo = true;
    pcc_reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        pc::music_feature_clear_log();
        EXPECT_EQ(pcc_command(c.b), c.result);
        EXPECT_EQ(protocol(), (std::vector<ProtocolByte>{cmd(c.sent)}));
        EXPECT_EQ(pcmf.LASTCMD, c.lastcmd);
        // Bit 0 of LASTB is set for a byte that asks for an acknowledge, which here are the same
        // rows that return 0.
        EXPECT_EQ(pcmf.LASTB & 1, c.result == 0 ? 1 : 0);
    }
}

// While a parameter waits for its acknowledge, an echo of another command is
// ignored and MIDI data goes where interrupt data would go.
TEST_F(PcmfTest, AcknowledgeWaitSortsWhatTheCardHandsOver) {
    for (bool storing : {true, false}) {
        SCOPED_TRACE(storing ? "storing" : "discarding");
        start_card(card_at_2);
        pcc_reset();
        // E2h returns without waiting but makes its echo the one that the next acknowledged
        // parameter waits for.
        EXPECT_EQ(pcc_command(0xE2), 1);
        // The choice must be made before the wait, since 45h is handed on or dropped while
        // pcc_command(0x9F) is still running.
        if (storing) pcc_set_receiveslih();
        pc::music_feature_to_host(0xE5, true); // not the echo awaited
        pc::music_feature_to_host(0x45, false);
        pc::music_feature_to_host(0xE2, true);
        EXPECT_EQ(pcc_command(0x9F), 1);
        // The wait reads in order E5h, 45h and E2h and ends on the last. Nothing pending shows
        // that it took all three.
        EXPECT_EQ(pc::music_feature_pending_input(), 0u);
        EXPECT_EQ(pcc_get(), storing ? 0x45 : -1);
        EXPECT_EQ(pcc_get(), -1) << "the wrong echo went on";
    }
}

// Every protocol byte is followed by three to four tick periods, also where
// the tick count's low 16 bits pass 7FFFh or FFFFh.
TEST_F(PcmfTest, PauseAfterEveryProtocolByte) {
    pcc_reset();
    const double tick_us = 1e6 / pc::ticks_per_second;
    // 32766 is 7FFEh and 65534 is FFFEh, so a pause of three to four ticks begun there runs across
    // the change of sign or the wrap of the low 16 bits. A plain signed comparison of end and
    // current count would go wrong at these points.
    for (int32_t start : {0, 32766, 65534}) {
        SCOPED_TRACE(start);
        // Coarse steps of one second, about 18.2 ticks each, stop short of the start because 20
        // ticks are kept in hand. The single loops that follow then stop close to the moment the
        // tick changes.
        while (pc::bios_ticks() < start - 20)
            pc::busy_loop(pc::busy_loops_per_second);
        while (pc::bios_ticks() < start)
            pc::busy_loop(1);
        uint64_t t0 = pc::now_us();
        EXPECT_EQ(pcc_command(0x1F), 1);
        double took = static_cast<double>(pc::now_us() - t0);
        // A tick is about 55 milliseconds, so the pause lies between roughly 165 and 220. The 200
        // microseconds either way allow for the work around it.
        EXPECT_GE(took, 3 * tick_us - 200);
        EXPECT_LE(took, 4 * tick_us + 200);
    }
}

// Beyond 1024 unread bytes the oldest give way: the newest 1024 come back
// in order, none twice, and never an overrun.
TEST_F(PcmfTest, RingHoldsNoOverrun) {
    for (size_t n : {1024u, 1025u, 3000u}) {
        SCOPED_TRACE(n);
        start_card(card_at_2);
        ASSERT_EQ(pcc_open(0x2A20, 2), 1);
        pcc_set_receiveslih();
        std::vector<uint8_t> data(n);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i % 251);
        pc::wire_peer_send(data.data(), data.size(), pc::now_us());
        advance_us((data.size() + 2) * pc::midi_byte_us);
        // The first byte expected is number n - 1024: byte 0 for 1024, byte 1 for 1025, byte 1976
        // for 3000. The -1 after the loop shows that the count did not go beyond the ring.
        for (size_t i = n - pcc_ring_bytes; i < n; ++i)
            ASSERT_EQ(pcc_get(), data[i]) << "byte " << i;
        EXPECT_EQ(pcc_get(), -1);
    }

    // The driver is still open from the 3000-byte round, so this also shows that the ring works
    // normally after being overwritten, wherever its positions now stand.
    std::vector<uint8_t> few = {0xF0, 0x07, 0xF7};
    pc::wire_peer_send(few.data(), few.size(), pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    for (uint8_t b : few)
        EXPECT_EQ(pcc_get(), b);
    pc::wire_peer_send(few.data(), few.size(), pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    pcc_flush();
    EXPECT_EQ(pcc_get(), -1);
}

TEST_F(PcmfTest, PutWritesMidiDataOrGivesUp) {
    ASSERT_EQ(pcc_open(0x2A20, 2), 1);
    pc::music_feature_clear_log();
    EXPECT_EQ(pcc_put(0x90), 1);
    // The mark false shows that the byte went out as MIDI data; 90h must not reach the card as a
    // command or parameter.
    EXPECT_EQ(pc::music_feature_log(), (std::vector<ProtocolByte>{{0x90, false}}));
    EXPECT_TRUE(pc::int_enabled());
    pc::music_feature_faults().not_ready = true;
    EXPECT_EQ(pcc_put(0x3C), 0);
    // The size is still 1, so the byte that was given up did not reach the card.
    EXPECT_EQ(pc::music_feature_log().size(), 1u);
}

// Kind 3 through the port layer: the set-up at open, the THRU commands and
// the reports.
TEST_F(PcmfTest, PortLayerOpenSendsTheSetUp) {
    int16_t r = 0;
    ASSERT_EQ(hpc.run([&] { r = midi_open(0x2A20, 2, kind_pcmf, 0x220, 5); }),
              harness::HeadlessPc::returned);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(hpc.screen_has("Wait for PC Music Feature Setup ......")) << hpc.screen();
    EXPECT_FALSE(hpc.screen_has("Error#"));
    std::vector<ProtocolByte> want = {cmd(0xE5), cmd(0xD0)};
    // The six set-up bytes follow the two that pcc_open sends, and they leave THRU off.
    want.insert(want.end(), setup_thru_off.begin(), setup_thru_off.end());
    EXPECT_EQ(protocol(), want);
    EXPECT_FALSE(pc::music_feature_thru_on());
    midi_close();
    EXPECT_EQ(pcmf.INSTALL, 0);
}

TEST_F(PcmfTest, PortLayerThruCommands) {
    ASSERT_EQ(midi_open(0x2A20, 2, kind_pcmf, 0x220, 5), 1);
    struct Case {
        int16_t command;
        std::vector<ProtocolByte> sent;
        bool thru;
    };
    // 89h and 88h each send the whole six-byte set-up again. Other commands return 1 but send
    // nothing, so the two middle rows keep the THRU state of the row before them and the order
    // matters.
    const Case cases[] = {
        {0x89, setup_thru_on, true},
        {0x3F, {}, true},
        {0x90, {}, true},
        {0x88, setup_thru_off, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        pc::music_feature_clear_log();
        EXPECT_EQ(midi_command(c.command), 1);
        EXPECT_EQ(protocol(), c.sent);
        EXPECT_EQ(pc::music_feature_thru_on(), c.thru);
        // The stored last byte stays 80h, even after THRU was switched on. Bit 7 asks for the
        // acknowledge and is stripped, so it goes out as 00h, and the next open starts with THRU
        // off.
        EXPECT_EQ(midi_port.pcmf_setup[pcmf_setup_bytes - 1], 0x80);
    }
    pc::port_trace(true);
    midi_reset();
    // The reset writes twice to base + 3 and sends no protocol byte.
    EXPECT_EQ(pc::port_writes(), (std::vector<pc::PortAccess>{{0x2A23, 0xBC}, {0x2A23, 0x09}}));
    pc::port_trace(false);
}

TEST_F(PcmfTest, PortLayerReports) {
    struct Case {
        const char* name;
        const char* card;
        uint8_t unanswered;
        std::function<int16_t()> op;
        const char* report;
        int dots;
    };
    // In the refused set-up, E2h itself passes because a command does not wait. The missing echo
    // is noticed at the sixth byte, 80h, which asks for an acknowledge, so five dots are on the
    // screen by then.
    const Case cases[] = {
        {"absent", "none", 0, [] { return midi_open(0x2A20, 2, kind_pcmf, 0x220, 5); },
         "Error# 0  IBM PC Music Feature Not Detected", 0},
        {"set-up refused", card_at_2, 0xE2,
         [] { return midi_open(0x2A20, 2, kind_pcmf, 0x220, 5); },
         "Error# 0  IBM Music Feature SET UP ERROR", 5},
        {"command refused", card_at_2, 0xE2,
         [] {
             // The port is set to this kind by hand and the driver opened directly, because
             // midi_open would already fail on the unanswered E2h of its own set-up.
             midi_port.open_kind = kind_pcmf;
             pcc_open(0x2A20, 2);
             return midi_command(0x89);
         },
         "Error# 0  IBM Music Feature Command Error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_card(c.card);
        pc::music_feature_faults().unanswered = c.unanswered;
        // Starts at -1 so that an operation that did not run cannot pass for the expected 0.
        int16_t r = -1;
        ASSERT_EQ(run_with_key([&] { r = c.op(); }), harness::HeadlessPc::returned);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(hpc.screen_has(c.report)) << hpc.screen();
        if (c.dots > 0) {
            std::string line = hpc.row_trimmed(hpc.find_row("Setup "));
            EXPECT_TRUE(line.ends_with("Setup " + std::string(c.dots, '.'))) << line;
        }
        EXPECT_EQ(midi_port.pcmf_setup[pcmf_setup_bytes - 1], 0x80);
        // A failed midi_open must leave the driver uninstalled. The refused command comes after a
        // successful pcc_open, so that row is left out of the check.
        if (std::string(c.name) != "command refused") {
            EXPECT_EQ(pcmf.INSTALL, 0);
        }
    }
}

} // namespace
