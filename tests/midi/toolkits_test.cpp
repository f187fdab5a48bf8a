// The C1 toolkit over the resident driver's stand-in, and the Media Vision
// library over its port, as the port layer's kinds 1 and 8 use them.
#include "midi_fixture.h"
#include "midi/c1_toolkit.h"
#include "pc/c1_resident.h"
#include "pc/interrupts.h"
#include "pc/media_vision.h"
#include "pc/wire.h"

#include <string>

namespace {

// Starts each test with the C1 driver resident, no far end on the wire and no MPU-401, so what the
// port layer finds can only be the C1.
class C1Test : public MidiFixture {
  protected:
    void SetUp() override { start_machine("none", "none", {{"c1", "yes"}}); }
};

// Restarts the machine without the c1 setting, undoing SetUp. The toolkit calls must then come
// back with failure values and not wait.
TEST_F(C1Test, AbsentDriverAnswersNothing) {
    start_machine("none", "none");
    EXPECT_EQ(CAPI_ID(), nullptr);
    EXPECT_EQ(C1_OPEN(5, 15, 0, 0), -1);
    EXPECT_EQ(C1_GET(0), -1);
    EXPECT_NE(C_MIDI_TXEMPTY(0), 0) << "no caller may wait on a driver that is not there";
}

// The open readies only the port. The transmit buffer is opened by the first put and closed by a
// reset, and transmit_active must follow it each time.
TEST_F(C1Test, OpenPutsAndClose) {
    int16_t r = -1;
    ASSERT_EQ(hpc.run([&] { r = midi_open(0x330, 2, kind_c1, 0x220, 5); }),
              harness::HeadlessPc::returned);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
    EXPECT_TRUE(pc::c1_port_open());
    EXPECT_FALSE(pc::c1_tx_open());

    for (uint8_t b : {0x90, 0x3C, 0x7F})
        EXPECT_EQ(midi_put(b), 1);
    EXPECT_TRUE(pc::c1_tx_open()) << "the first put opens the transmit buffer";
    EXPECT_EQ(midi_port.transmit_active, 1);
    EXPECT_EQ(midi_port.err, 0);
    EXPECT_EQ(pc::c1_tx_queued(), 3u) << "the C1 sends at MIDI speed";

    // Reset waits until the C1 has sent what it queued, then closes the
    // buffer; the next put opens it again before the byte is queued.
    midi_reset();
    EXPECT_EQ(pc::c1_tx_queued(), 0u);
    EXPECT_FALSE(pc::c1_tx_open());
    EXPECT_EQ(midi_port.transmit_active, 0);
    EXPECT_EQ(midi_put(0x80), 1);
    EXPECT_TRUE(pc::c1_tx_open());
    EXPECT_EQ(pc::c1_tx_queued(), 1u);

    midi_close();
    EXPECT_FALSE(pc::c1_port_open());
    EXPECT_FALSE(midi_port.c1_open);
    EXPECT_EQ(midi_port.transmit_active, 0);
    // The C1's own queue is emptied by the close, while the byte already handed over stays on the
    // wire.
    EXPECT_EQ(pc::c1_tx_queued(), 0u);
    EXPECT_GE(pc::wire_pending_out(), 1u) << "what was queued at the close still goes out";
}

// Follows input through its states: dropped before input on, kept after it, discarded by a flush,
// and closed by input off.
TEST_F(C1Test, InputOnGetFlushAndOff) {
    ASSERT_EQ(midi_open(0x330, 2, kind_c1, 0x220, 5), 1);
    const uint8_t in[] = {0xF0, 0x7E, 0xF7};
    pc::wire_peer_send(in, 3, pc::now_us());
    // Three bytes need three byte times; the fourth makes sure the last one is in before input is
    // turned on.
    advance_us(4 * pc::midi_byte_us);
    midi_io(1);
    EXPECT_EQ(midi_get(), -1) << "bytes before input on are not kept";
    pc::wire_peer_send(in, 3, pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    for (uint8_t b : in)
        EXPECT_EQ(midi_get(), b);
    EXPECT_EQ(midi_get(), -1);
    pc::wire_peer_send(in, 3, pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    midi_flush();
    EXPECT_EQ(midi_get(), -1);

    EXPECT_EQ(midi_put(0x90), 1);
    // A byte is still queued here, so input off has to wait for it to be sent before it can close
    // the transmit buffer.
    midi_io(0);
    EXPECT_FALSE(pc::c1_rx_open());
    EXPECT_FALSE(pc::c1_tx_open()) << "input off closes the transmit buffer once it is empty";
    EXPECT_EQ(pc::c1_tx_queued(), 0u);
}

// Each case puts the toolkit and the port layer out of step, then makes the call that runs into
// the refusal.
TEST_F(C1Test, Reports) {
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* report;
    };
    // Calling C1_CLOSE directly closes the port without midi_port knowing, so the next port layer
    // call is refused. Setting transmit_active with no buffer open makes the port layer try a
    // C1_TXCLOSE that fails in the same way.
    const Case cases[] = {
        {"open twice", [] { midi_open(0x330, 2, kind_c1, 0x220, 5); }, "Error# 2  C1_OPEN"},
        {"put unopened",
         [] {
             C1_CLOSE();
             midi_put(0x90);
         },
         "Error# 1  C1_TXOPEN"},
        {"input on unopened",
         [] {
             C1_CLOSE();
             midi_io(1);
         },
         "Error# 1  C1_RXOPEN"},
        {"flush unopened",
         [] {
             C1_CLOSE();
             midi_flush();
         },
         "Error# 1  C1_RXCLEAR (flush)"},
        {"close unopened",
         [] {
             C1_CLOSE();
             midi_close();
         },
         "Error# 1  C1_CLOSE"},
        {"transmit close refused",
         [] {
             midi_port.transmit_active = 1; // no buffer open at the C1
             midi_reset();
         },
         "Error# 1  C1_TXCLOSE (reset)"},
        {"transmit close refused at input off",
         [] {
             midi_port.transmit_active = 1;
             midi_io(0);
         },
         "Error# 1  C1_TXCLOSE (midi_io(0)"},
        {"transmit close refused at close",
         [] {
             midi_port.transmit_active = 1;
             midi_close();
         },
         "Error# 1  C1_TXCLOSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_machine("none", "none", {{"c1", "yes"}});
        ASSERT_EQ(midi_open(0x330, 2, kind_c1, 0x220, 5), 1);
        ASSERT_EQ(run_with_key(c.op), harness::HeadlessPc::returned);
        // The whole row is compared because "Error# 1  C1_TXCLOSE" is also the start of the reset
        // and input off reports, and a search for the text alone would accept those.
        EXPECT_EQ(hpc.row_trimmed(hpc.find_row(c.report)), c.report) << hpc.screen();
        // The report must have waited for the key and taken it.
        EXPECT_EQ(hpc.keys_left(), 0);
    }
}

// Starts each test with the Media Vision card as the only MIDI hardware and nothing at the far
// end.
class MediaVisionTest : public MidiFixture {
  protected:
    void SetUp() override { start_machine("none", "none", {{"mediavision", "yes"}}); }
};

TEST_F(MediaVisionTest, OpenSendGetClose) {
    // Both library globals are set to nonzero values first, so finding them 0 shows that midi_open
    // cleared them. With the filter off, the FEh sent below must come through.
    _overflow = 5;
    _MidiInFilter = 1;
    ASSERT_EQ(midi_open(0x330, 2, kind_media_vision, 0x220, 5), 1);
    EXPECT_EQ(_overflow, 0);
    EXPECT_EQ(_MidiInFilter, 0);
    EXPECT_TRUE(pc::mv_port_enabled());
    EXPECT_EQ(midi_put(0xF0), 1);
    EXPECT_EQ(pc::wire_pending_out(), 1u);
    const uint8_t in[] = {0xFE, 0x90, 0x3C};
    pc::wire_peer_send(in, 3, pc::now_us());
    advance_us(4 * pc::midi_byte_us);
    for (uint8_t b : in)
        EXPECT_EQ(midi_get(), b);
    EXPECT_EQ(midi_get(), -1);
    midi_close();
    EXPECT_FALSE(pc::mv_port_enabled());
    EXPECT_EQ(mvMIDIGetByte(), -1);
}

// The input filter keeps out the real-time bytes, and input held off by a
// cleared interrupt flag arrives once it is set again.
TEST_F(MediaVisionTest, FilterAndHeldInterrupts) {
    // Enables the library directly, since midi_open would clear the filter; 0 is success here and
    // -1 means no card.
    ASSERT_EQ(mvMIDIEnable(1), 0);
    _MidiInFilter = 1;
    // All four bytes arrive while the flag is clear and are delivered after int_enable. F8h and
    // FEh are filtered out, which leaves 90h and 3Ch in order.
    pc::int_disable();
    const uint8_t in[] = {0xF8, 0x90, 0xFE, 0x3C};
    pc::wire_peer_send(in, 4, pc::now_us());
    advance_us(5 * pc::midi_byte_us);
    pc::int_enable();
    EXPECT_EQ(mvMIDIGetByte(), 0x90);
    EXPECT_EQ(mvMIDIGetByte(), 0x3C);
    EXPECT_EQ(mvMIDIGetByte(), -1);
}

// Sends 515 bytes into a buffer of 512, so 3 are lost and _overflow counts them.
TEST_F(MediaVisionTest, OverflowMessage) {
    ASSERT_EQ(midi_open(0x330, 2, kind_media_vision, 0x220, 5), 1);
    std::vector<uint8_t> flood(515);
    for (size_t i = 0; i < flood.size(); ++i)
        flood[i] = static_cast<uint8_t>(i & 0x7F);
    pc::wire_peer_send(flood.data(), flood.size(), pc::now_us());
    advance_us((flood.size() + 1) * pc::midi_byte_us);
    EXPECT_EQ(_overflow, 3) << "the library's buffer holds 512";
    int16_t got = -1;
    ASSERT_EQ(run_with_key([&] { got = midi_get(); }), harness::HeadlessPc::returned);
    // midi_get fetches a byte before it looks at the overflow count, so it still returns flood[0],
    // which is 0, and not -1.
    EXPECT_EQ(got, 0) << "the value fetched before the report";
    EXPECT_TRUE(hpc.screen_has("PAS Dvr Buffer Overflow 3 Any Key")) << hpc.screen();
    EXPECT_EQ(hpc.keys_left(), 0);
    EXPECT_EQ(_overflow, 0);
    // Of the 512 bytes kept, 511 were still unread; the report discards them.
    EXPECT_EQ(midi_get(), -1) << "the report flushes the input";
}

TEST_F(MediaVisionTest, AbsentAndCounterThatCannotWrap) {
    start_machine("none", "none");
    EXPECT_EQ(mvMIDIEnable(1), -1);
    // With no card the send must return without putting anything on the wire.
    mvMIDISendByte(0x90);
    EXPECT_EQ(pc::wire_pending_out(), 0u);

    start_machine("none", "none", {{"mediavision", "yes"}});
    ASSERT_EQ(mvMIDIEnable(1), 0);
    // One short of the maximum. The flood loses 520 - 512 = 8 bytes, so the count must go from
    // 32766 to 32767 and stay there; counting on would wrap it to a negative number.
    _overflow = INT16_MAX - 1;
    std::vector<uint8_t> flood(520, 0x42);
    pc::wire_peer_send(flood.data(), flood.size(), pc::now_us());
    advance_us((flood.size() + 1) * pc::midi_byte_us);
    EXPECT_EQ(_overflow, INT16_MAX);
}

} // namespace
