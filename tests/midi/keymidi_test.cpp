// The MIDIator driver against the virtual UART and MIDIator box, and the
// port layer's kind 2 over them.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/midiator_box.h"
#include "pc/pic.h"
#include "pc/uart8250.h"
#include "pc/wire.h"

#include <string>

namespace {

using pc::MidiatorChar;

// A machine with a MIDIator box on a COM port and no MPU-401. start_box builds a fresh machine and
// resets the driver, so a test that sends or receives through the driver itself then calls
// power_up. The port-layer tests call midi_open instead, which does that work.
class KeyMidiTest : public MidiFixture {
  protected:
    void SetUp() override { start_box("1,103"); }

    // box is "COM,model", so the tests read the model number from box + 2: "1,103" gives 103. com2
    // puts in a second UART with no box on it.
    void start_box(const char* box, const char* com2 = "none") {
        start_machine("none", "none", {{"midiator", box}, {"com2", com2}});
    }

    // The link as the port layer brings it up, with input running.
    void power_up(int16_t model, int16_t com = 1) {
        parmidi(14, 0);
        // Port and model are chosen before onmidi: once the power is on, the driver keeps the ones
        // it has.
        ASSERT_EQ(prtmidi(com), com);
        ASSERT_EQ(idmidi(model), model);
        onmidi();
        // The box is not ready at once when DTR powers it, so virtual time must pass before the
        // first byte.
        advance_us(300'000);
        ASSERT_TRUE(pc::midiator_ready());
        stmidi();
    }

    // Waits one byte time longer than the data takes, 3 byte times for 2 bytes, so that the last
    // byte's interrupt has run before the test reads.
    void send_in(std::vector<uint8_t> bytes) {
        pc::wire_peer_send(bytes.data(), bytes.size(), pc::now_us());
        advance_us((bytes.size() + 1) * pc::midi_byte_us);
    }
};

struct ClockCase {
    const char* name;
    const char* box;
    // Empty means that the tested byte is the first since the reset, and its clock may have to
    // select the port too.
    std::vector<uint8_t> before; // sent first, to port 1
    uint8_t byte;
    MidiatorChar want;
};

// The 7-bit models put byte & 7Fh on the line, so 90h travels as 10h and F7h as 77h, while the
// third value keeps the MIDI byte. Model 114 sends 90h unchanged. On model 103 a 40h after another
// 40h needs no clock, but as the first byte it takes 001.
const ClockCase clock_cases[] = {
    {"7-bit, port unchanged, 90h", "1,103", {0x40}, 0x90, {"101", 0x10, 0x90, 1}},
    {"7-bit, 40h", "1,103", {0x40}, 0x40, {"", 0x40, 0x40, 1}},
    {"7-bit, first byte 40h", "1,103", {}, 0x40, {"001", 0x40, 0x40, 1}},
    {"7-bit, first byte F7h", "1,103", {}, 0xF7, {"101", 0x77, 0xF7, 1}},
    {"114, 90h", "1,114", {0x40}, 0x90, {"", 0x90, 0x90, 1}},
    {"114, first byte 90h", "1,114", {}, 0x90, {"01", 0x90, 0x90, 1}},
    {"101, first byte 90h", "1,101", {}, 0x90, {"1", 0x10, 0x90, 1}},
    {"101, first byte 40h", "1,101", {}, 0x40, {"", 0x40, 0x40, 0}},
    {"101, port unchanged, 90h", "1,101", {0x90}, 0x90, {"101", 0x10, 0x90, 1}},
};

TEST_F(KeyMidiTest, LineClockBeforeEachByte) {
    for (const ClockCase& c : clock_cases) {
        SCOPED_TRACE(c.name);
        start_box(c.box);
        keymidi_reset();
        power_up(static_cast<int16_t>(std::atoi(c.box + 2)));
        // No pause is needed between these: sbmidi itself waits for the send before it to
        // complete.
        for (uint8_t b : c.before)
            ASSERT_EQ(sbmidi(1, b), b);
        EXPECT_EQ(sbmidi(1, c.byte), c.byte);
        ASSERT_FALSE(pc::midiator_log().empty());
        // The bytes of c.before are in the log too, so the last entry is the tested one.
        EXPECT_EQ(pc::midiator_log().back(), c.want);
        // 09h is DTR (bit 0) and OUT2 (bit 3). DTR powers the box and OUT2 lets the UART's
        // interrupt through, so the clock must leave both on.
        EXPECT_EQ(pc::uart_modem_control(1), 0x09) << "power and OUT2 again after the clock";
        advance_us(2 * pc::midi_byte_us); // the box has room again
        // For model 114 a 0 also means that the port was confirmed, as bsymidi reports PRTBSY for
        // that model.
        EXPECT_EQ(bsymidi(), 0) << "the box's signal completed the send";
        EXPECT_EQ(keymidi.CUR_PRT, 1);
    }
}

TEST_F(KeyMidiTest, ReceivedBytesTakeBit7FromDcd) {
    struct Case {
        const char* box;
        uint8_t midi;
        // inmidi sets bit 15 on a byte it delivers. A received 00h therefore reads as 8000h, and 0
        // is free to mean an empty ring.
        uint16_t got;
    };
    for (const Case& c : {Case{"1,103", 0xC1, 0x80C1}, Case{"1,103", 0x41, 0x8041},
                          Case{"1,114", 0xC1, 0x80C1}, Case{"1,101", 0x00, 0x8000}}) {
        SCOPED_TRACE(c.box);
        start_box(c.box);
        power_up(static_cast<int16_t>(std::atoi(c.box + 2)));
        // F7h has bit 7 set. Behind 41h or 00h it shows that DCD is read anew for the second byte.
        send_in({c.midi, 0xF7});
        EXPECT_EQ(inmidi(), c.got);
        EXPECT_EQ(inmidi(), 0x80F7);
        EXPECT_EQ(inmidi(), 0);
    }
}

TEST_F(KeyMidiTest, RingThresholds) {
    // A count of 2048 is itself the overrun mark, even when the ring is exactly full, so 2047 is
    // the most that can be read back. 33000 is past the range of int16_t, where a count that ran
    // on would wrap.
    for (int n : {2047, 2048, 33000}) {
        SCOPED_TRACE(n);
        start_box("1,103");
        power_up(103);
        std::vector<uint8_t> data(n);
        // The pattern's period does not divide 256 or 2048, so a byte taken from a wrong slot
        // shows: slot 0 holds 0, slot 256 holds 5.
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(i % 251);
        send_in(data);
        if (n == 2047) {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(inmidi(), 0x8000 | data[i]) << "byte " << i;
            EXPECT_EQ(inmidi(), 0);
            continue;
        }
        EXPECT_EQ(keymidi.RCTR, 2048) << "the count stops at the ring's size";
        EXPECT_EQ(inmidi(), keymidi_overrun);
        EXPECT_EQ(inmidi(), keymidi_overrun);
        // Reading does not clear an overrun. It stays until stmidi starts the input again with an
        // empty ring.
        stmidi();
        EXPECT_EQ(inmidi(), 0);
        send_in({0x42});
        EXPECT_EQ(inmidi(), 0x8042);
    }
}

TEST_F(KeyMidiTest, PortAndModelSelection) {
    struct Case {
        const char* name;
        const char* com2;
        bool powered;
        int16_t ask;
        int16_t result;
        // This can differ from result: with no UART at COM2, prtmidi returns keymidi_no_port, yet
        // COM_NUM is already 2.
        uint8_t com_after;
    };
    // With the power off, 1 gives COM1 and the other requests tried, 0, 2 and 3, select COM2. With
    // the power on the request is ignored and the port in use comes back.
    const Case cases[] = {
        {"COM1", "none", false, 1, 1, 1},
        {"3 switches to COM2", "2F8,3", false, 3, 2, 2},
        {"COM2 without a UART", "none", false, 2, keymidi_no_port, 2},
        {"0 switches too", "2F8,3", false, 0, 2, 2},
        {"powered keeps COM1", "2F8,3", true, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_box("1,103", c.com2);
        keymidi_reset();
        if (c.powered) onmidi();
        EXPECT_EQ(prtmidi(c.ask), c.result);
        EXPECT_EQ(keymidi.COM_NUM, c.com_after);
        EXPECT_EQ(keymidi.COM_PORT, c.com_after == 1 ? 0x3F8 : 0x2F8);
        // The vector is 08h plus the IRQ: COM1 on IRQ 4 gives 0Ch, COM2 on IRQ 3 gives 0Bh.
        EXPECT_EQ(keymidi.INT_NUM, c.com_after == 1 ? 0x0C : 0x0B);
        // 999 is 3E7h, and its low byte E7h is 231. The powered case sets no model first, so its
        // 103 is the driver's start value.
        EXPECT_EQ(idmidi(999), c.powered ? 103 : 231) << "low 8 bits, and only unpowered";
        offmidi();
    }
}

// bsymidi returns bit 0 for SNDBSY and bit 1 for PRTBSY, the second for model 114 only. With both
// flags at FFh, model 103 gives 1 and model 114 gives 3. The fields are set by hand, so no send or
// interrupt takes part.
TEST_F(KeyMidiTest, BusyFlags) {
    struct Case {
        uint8_t model;
        uint8_t sndbsy, prtbsy;
        int16_t busy;
    };
    for (const Case& c : {Case{103, 0, 0xFF, 0}, Case{114, 0, 0xFF, 2}, Case{103, 0xFF, 0xFF, 1},
                          Case{114, 0xFF, 0xFF, 3}, Case{114, 0, 0, 0}}) {
        keymidi.MIDI_ID = c.model;
        keymidi.SNDBSY = c.sndbsy;
        keymidi.PRTBSY = c.prtbsy;
        EXPECT_EQ(bsymidi(), c.busy) << int(c.model) << " " << int(c.sndbsy);
    }
}

// A box that never signals the byte taken leaves the sender busy; a second
// send gives up after 65535 polls.
TEST_F(KeyMidiTest, SendThatNeverCompletes) {
    power_up(103);
    pc::midiator_faults().hold_busy = true;
    EXPECT_EQ(sbmidi(1, 0x40), 0x40);
    EXPECT_EQ(bsymidi(), 1);
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(sbmidi(1, 0x41), -1);
    // The bound counts at least one microsecond of virtual time for each poll.
    EXPECT_GE(pc::now_us() - t0, 65535u);
    // The one entry is 40h: the second send gave up before 41h reached the box.
    EXPECT_EQ(pc::midiator_log().size(), 1u);
}

// What completes a send, by model, with a bare UART whose modem status
// lines the test sets: the 7-bit models' sender is free once the byte has
// left and RI is low; model 114's once CTS is high, and its port confirmed
// once DSR is high as well. Each interrupt ends with the UART's interrupts
// off, the EOI and the UART's interrupts on again.
TEST_F(KeyMidiTest, HandlerCompletesSendsByModel) {
    struct Case {
        int16_t model;
        uint8_t lines;
        uint8_t sndbsy, prtbsy;
        int16_t busy;
    };
    // On model 114, DSR without CTS clears neither flag, so the port is confirmed only together
    // with the send. RI makes no difference there, just as CTS, DSR and DCD make none on model
    // 103.
    const Case cases[] = {
        {103, 0, 0, 0xFF, 0},
        {103, pc::msr_dcd | pc::msr_cts | pc::msr_dsr, 0, 0xFF, 0},
        {103, pc::msr_ri, 0xFF, 0xFF, 1},
        {114, pc::msr_cts | pc::msr_dsr, 0, 0, 0},
        {114, pc::msr_cts | pc::msr_dsr | pc::msr_ri, 0, 0, 0},
        {114, pc::msr_cts, 0, 0xFF, 2},
        {114, pc::msr_dsr, 0xFF, 0xFF, 3},
        {114, 0, 0xFF, 0xFF, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " lines " << int(c.lines));
        // A bare UART, because a box would drive the modem status lines itself.
        start_machine("none", "none", {{"com1", "3F8,4"}});
        parmidi(14, 0);
        ASSERT_EQ(prtmidi(1), 1);
        ASSERT_EQ(idmidi(c.model), c.model);
        onmidi();
        stmidi();
        // A change of the modem lines can raise the UART's interrupt. Interrupts are held off so
        // that the handler first sees the new lines at int_call, with both flags set and the trace
        // running.
        pc::int_disable();
        pc::uart_set_modem_status(1, c.lines);
        // Both flags start as busy whatever the model, so a 0 afterwards is the handler's work.
        keymidi.SNDBSY = 0xFF;
        keymidi.PRTBSY = 0xFF;
        pc::port_trace(true);
        pc::int_call(0x0C);
        // 3F9h is COM1's interrupt enable register, and 09h enables received data (bit 0) and
        // modem status (bit 3). Switching them off and on around the EOI gives the edge-triggered
        // controller a new edge if a condition is still pending.
        EXPECT_EQ(pc::port_writes(),
                  (std::vector<pc::PortAccess>{{0x3F9, 0x00}, {0x20, 0x20}, {0x3F9, 0x09}}));
        pc::port_trace(false);
        pc::int_enable();
        EXPECT_EQ(keymidi.SNDBSY, c.sndbsy);
        EXPECT_EQ(keymidi.PRTBSY, c.prtbsy);
        EXPECT_EQ(bsymidi(), c.busy);
        offmidi();
    }
}

// The UART and the controller as the driver programs them.
TEST_F(KeyMidiTest, PowerInputAndStop) {
    struct Case {
        const char* box;
        int16_t com;
        // The divisor divides 115200: 4 gives 28800 baud, 3 gives 38400. Format 02h is 7 data
        // bits, 03h is 8. priority is C0h plus the level made lowest, so C3h puts IRQ 4 first and
        // C2h puts IRQ 3 first.
        uint8_t divisor, format, priority, bit;
    };
    for (const Case& c : {Case{"1,103", 1, 4, 0x02, 0xC3, 4}, Case{"2,114", 2, 3, 0x03, 0xC2, 3}}) {
        SCOPED_TRACE(c.box);
        start_box(c.box);
        keymidi_reset();
        uint16_t base = c.com == 1 ? 0x3F8 : 0x2F8;
        uint8_t vector = static_cast<uint8_t>(0x08 + c.bit);
        int earlier = 0;
        // Installed before the driver takes the vector, so that there is a handler for offmidi to
        // put back.
        pc::set_vect(vector, [&earlier] { ++earlier; });
        parmidi(14, 0);
        ASSERT_EQ(prtmidi(c.com), c.com);
        idmidi(static_cast<int16_t>(std::atoi(c.box + 2)));
        pc::port_trace(true);
        onmidi();
        // The order counts. The line is masked before the UART is touched, and base and base + 1
        // hold the divisor only while 80h (DLAB) stands in the line control register; writing the
        // format clears it. DTR comes last, when the port is set up. B8h already has bits 3 and 4
        // set, so the mask written is B8h in both cases.
        std::vector<pc::PortAccess> want = {
            {0x21, static_cast<uint8_t>(0xB8 | 1u << c.bit)},
            {static_cast<uint16_t>(base + 1), 0},
            {static_cast<uint16_t>(base + 4), 0},
            {static_cast<uint16_t>(base + 3), 0x80},
            {base, c.divisor},
            {static_cast<uint16_t>(base + 1), 0},
            {static_cast<uint16_t>(base + 3), c.format},
            {static_cast<uint16_t>(base + 4), 0x01},
        };
        EXPECT_EQ(pc::port_writes(), want);
        EXPECT_EQ(keymidi.POWER_ON, 1);
        EXPECT_FALSE(pc::midiator_ready()) << "the box needs a moment";
        advance_us(300'000);
        EXPECT_TRUE(pc::midiator_ready());

        pc::port_trace(true);
        stmidi();
        EXPECT_EQ(pc::port_in(0x21) & (1u << c.bit), 0);
        EXPECT_EQ(pc::pic_lowest_priority(0), c.priority & 7);
        EXPECT_EQ(pc::uart_modem_control(c.com), 0x09);
        // clmidi takes back what stmidi did at the controller. Level 7 as the lowest is the 8259's
        // default order, with IRQ 0 first.
        clmidi();
        EXPECT_NE(pc::port_in(0x21) & (1u << c.bit), 0);
        EXPECT_EQ(pc::pic_lowest_priority(0), 7);
        pc::port_trace(false);

        offmidi();
        EXPECT_EQ(pc::uart_modem_control(c.com), 0);
        EXPECT_EQ(keymidi.POWER_ON, 0);
        pc::int_call(vector);
        EXPECT_EQ(earlier, 1) << "the earlier handler is not back on the vector";
        advance_us(100'000);
        EXPECT_FALSE(pc::midiator_ready()) << "powered off";
    }
}

// Kind 2 through the port layer.
struct KeyOpenCase {
    const char* name;
    const char* box;
    const char* com2;
    // The COM number times 1000 plus the model: 2103 is COM2, model 103.
    int16_t address;
    int16_t result;
    const char* report;
};

const KeyOpenCase key_open_cases[] = {
    {"COM1 model 103", "1,103", "none", 1103, 1, nullptr},
    {"COM2 model 103", "2,103", "none", 2103, 1, nullptr},
    {"COM1 model 114", "1,114", "none", 1114, 1, nullptr},
    {"model 999", "1,103", "none", 1999, 0,
     "Error# 999   <- illegal MIDIator Model, need New Parms"},
    {"COM3", "1,103", "2F8,3", 3103, 0, "Error# 3   <- illegal COM., need New Parms."},
    {"COM2 without a UART", "1,103", "none", 2103, 0,
     "Error# 2   <- illegal COM., need New Parms."},
};

TEST_F(KeyMidiTest, PortLayerOpen) {
    for (const KeyOpenCase& c : key_open_cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_box(c.box, c.com2);
        uint8_t mask = pc::port_in(0x21);
        int16_t r = -1;
        ASSERT_EQ(run_with_key([&] { r = midi_open(c.address, 2, kind_midiator, 0x220, 5); }),
                  harness::HeadlessPc::returned);
        EXPECT_EQ(r, c.result);
        // Both halves are stored even when the open is refused: 3103 leaves 3 and 103.
        EXPECT_EQ(midi_port.midiator_com, c.address / 1000);
        EXPECT_EQ(midi_port.midiator_model, c.address % 1000);
        if (c.report) {
            EXPECT_TRUE(hpc.screen_has(c.report)) << hpc.screen();
            EXPECT_EQ(keymidi.POWER_ON, 0);
        } else {
            EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
            EXPECT_EQ(keymidi.POWER_ON, 1);
            EXPECT_EQ(keymidi.COM_NUM, c.address / 1000);
            EXPECT_TRUE(pc::midiator_ready()) << "used before it powered up";
            EXPECT_EQ(keymidi.RTC_ON, 1) << "DTR powers the interface";
            EXPECT_EQ(keymidi.TIM_DEL, 14);
        }
        // The open only powers the box; midi_io(1) starts the input.
        EXPECT_EQ(midi_port.receive_on, 0);
        EXPECT_EQ(pc::port_in(0x21), mask) << "input stays off";
        midi_close();
        EXPECT_EQ(keymidi.POWER_ON, 0);
    }
}

// The open's power-up pause is enough for the box at every message timing,
// the fastest (parameter 10 = 1 or -1: 30 ms) included: the first byte after
// the open goes out.
TEST_F(KeyMidiTest, PortLayerOpenPowersUpAtEveryTiming) {
    for (int32_t timing : {10, 1, -1}) {
        SCOPED_TRACE(timing);
        start_box("1,103");
        // This has to follow start_box, which resets the message timing.
        set_msg_timing(timing);
        ASSERT_EQ(midi_open(1103, 2, kind_midiator, 0x220, 5), 1);
        midi_io(1);
        EXPECT_EQ(midi_put(0x40), 1);
        EXPECT_EQ(pc::midiator_log().size(), 1u) << "the box was not ready";
        EXPECT_EQ(bsymidi(), 0);
        midi_close();
    }
}

TEST_F(KeyMidiTest, PortLayerGetResults) {
    ASSERT_EQ(midi_open(1103, 2, kind_midiator, 0x220, 5), 1);
    midi_io(1);
    struct Case {
        int16_t rctr;
        uint8_t byte;
        int16_t got;
    };
    // A full count gives -2 even though a byte is there, and a waiting 00h gives 0, distinct from
    // the -1 for nothing.
    for (const Case& c :
         {Case{0, 0, -1}, Case{1, 0x41, 0x41}, Case{1, 0x00, 0x00}, Case{2048, 0x41, -2}}) {
        SCOPED_TRACE(c.rctr);
        // RPTR counts from 1, so the byte it points at is RBUF[0].
        keymidi.RPTR = 1;
        keymidi.RBUF[0] = c.byte;
        keymidi.RCTR = c.rctr;
        EXPECT_EQ(midi_get(), c.got);
    }
}

TEST_F(KeyMidiTest, PortLayerReportsWithInputOff) {
    ASSERT_EQ(midi_open(1103, 2, kind_midiator, 0x220, 5), 1);
    int16_t put = 0, get = 0;
    ASSERT_EQ(run_with_key([&] { put = midi_put(0x40); }), harness::HeadlessPc::returned);
    EXPECT_EQ(put, 1);
    EXPECT_TRUE(hpc.screen_has("Error# 10  prog error -call keymidi put before onmidi"));
    EXPECT_EQ(pc::midiator_log().size(), 1u) << "the send goes on";
    // With input stopped no interrupt completes the send: the get's output
    // wait gives up too.
    hpc.keys("  ");
    // The get shows two reports and each takes a key, hence two keys typed. None left over means
    // that both were shown.
    ASSERT_EQ(hpc.run([&] { get = midi_get(); }), harness::HeadlessPc::returned);
    EXPECT_EQ(get, -1);
    EXPECT_TRUE(hpc.screen_has("Error# 10  call keymidi get wo onmidi")) << hpc.screen();
    EXPECT_TRUE(hpc.screen_has("COM1/MIDIator Out busy before Input")) << hpc.screen();
    EXPECT_EQ(hpc.keys_left(), 0);
}

// A MIDIator that never completes a send: puts give 0 and the output waits
// give up after two ticks with their messages.
TEST_F(KeyMidiTest, PortLayerOutputWaitTimesOut) {
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* message;
    };
    const Case cases[] = {
        {"flush", [] { midi_flush(); }, "COM1/MIDIator bsy/flush 10 ms T.O."},
        {"reset", [] { midi_reset(); }, "COM1/MIDIator bsy/reset 10 ms T.O."},
        {"get", [] { midi_get(); }, "COM1/MIDIator Out busy before Input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_box("1,103");
        ASSERT_EQ(midi_open(1103, 2, kind_midiator, 0x220, 5), 1);
        midi_io(1);
        pc::midiator_faults().hold_busy = true;
        EXPECT_EQ(midi_put(0x40), 1);
        EXPECT_EQ(midi_put(0x41), 0) << "busy: try again";
        int32_t t0 = pc::bios_ticks();
        ASSERT_EQ(run_with_key(c.op), harness::HeadlessPc::returned);
        int32_t took = pc::bios_ticks() - t0;
        EXPECT_GE(took, 2);
        EXPECT_LE(took, 6) << "two to three ticks, and the key";
        EXPECT_TRUE(hpc.screen_has(c.message)) << hpc.screen();
        EXPECT_TRUE(hpc.screen_has("Esc to Abort"));
        EXPECT_EQ(hpc.keys_left(), 0);
        // No transmission stays marked as active, though the box never completed the send.
        EXPECT_EQ(midi_port.transmit_active, 0);
    }
}

} // namespace
