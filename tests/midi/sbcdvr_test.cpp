// The Sound Blaster driver against the virtual DSP, and the port layer's
// kinds 5, 6 and 7 over it.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/pic.h"
#include "pc/sb_dsp.h"
#include "pc/wire.h"

#include <string>

namespace {

using pc::PortAccess;

// Queues bytes from the far end starting at the present virtual time. They reach the driver only
// as the clock moves, so a caller must advance it before reading; the tests here allow two byte
// times for one byte.
void send_in(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> v(bytes);
    pc::wire_peer_send(v.data(), v.size(), pc::now_us());
}

// One row of the open test: what is asked of midi_open, how the virtual machine is set up, which
// DSP faults are switched on, and what must come out. The line the caller passes (sb_irq) is
// separate from the line wired in dsp, so "220,7" with sb_irq 5 gives a card that interrupts on a
// line nobody listens to.
struct SbOpenCase {
    const char* name;
    int16_t kind;
    const char* dsp; // the `sblaster` setting
    const char* mpu; // the `mpu401` setting
    // Counts writes from 0. A kind 6 open writes 40h 00h 80h 0Ah 00h E1h 35h, so 2 refuses a byte
    // of the interrupt test, 5 the version request and 6 the switch to UART mode.
    int busy_from;   // the DSP refuses writes from this one on (-1 never)
    bool no_irq;
    bool no_version;
    bool no_reset_answer;
    int16_t sb_irq;
    int16_t result;
    const char* report; // nullptr: none
    // The kind left in midi_port after the open. Kind 7 becomes 4 once the DSP check has passed
    // and the open goes on to the MPU, even if the MPU then fails; it stays 7 when the DSP check
    // itself fails.
    int16_t open_kind;
};

// Shared by the faults that do not concern the interrupt: no card, wrong address, no reset answer,
// a refused write or a missing version. The code must stay the character at index 7, where the
// open test reads it to check midi_port.err.
const char sb_absent[] = "Error# 0  SOUND BLASTER NOT DETECTED-check address parm 20";
const char sb_no_irq[] = "Error# 3  No SndBlstr Interrupt-Check IRQ setting/parm 21";

// Kind 5 accepts a DSP of either version, while kinds 6 and 7 turn down 1.05. That kind 5 never
// asks the version is shown by the row that refuses write 5 and leaves the version unanswered, yet
// still opens.
const SbOpenCase sb_open_cases[] = {
    {"sb1", 5, "220,5,1.05", "none", -1, false, false, false, 5, 1, nullptr, 5},
    {"sb1 on a 2.x dsp", 5, "220,5,2.01", "none", -1, false, false, false, 5, 1, nullptr, 5},
    {"sb2", 6, "220,5,2.01", "none", -1, false, false, false, 5, 1, nullptr, 6},
    {"sb2 on a 1.x dsp", 6, "220,5,1.05", "none", -1, false, false, false, 5, 0, sb_absent, 6},
    {"absent", 5, "none", "none", -1, false, false, false, 5, 0, sb_absent, 5},
    {"other address", 6, "240,5", "none", -1, false, false, false, 5, 0, sb_absent, 6},
    {"no reset answer", 6, "220,5", "none", -1, false, false, true, 5, 0, sb_absent, 6},
    {"no interrupt", 5, "220,5", "none", -1, true, false, false, 5, 0, sb_no_irq, 5},
    {"other line", 6, "220,7", "none", -1, false, false, false, 5, 0, sb_no_irq, 6},
    {"line 1", 5, "220,5", "none", -1, false, false, false, 1, 0, sb_no_irq, 5},
    {"test write refused", 5, "220,5", "none", 2, false, false, false, 5, 0, sb_absent, 5},
    {"version unanswered", 6, "220,5", "none", -1, false, true, false, 5, 0, sb_absent, 6},
    {"version request refused", 6, "220,5", "none", 5, false, false, false, 5, 0, sb_absent, 6},
    {"uart mode refused", 6, "220,5", "none", 6, false, false, false, 5, 0, sb_absent, 6},
    {"sb1 asks no version", 5, "220,5", "none", 5, false, true, false, 5, 1, nullptr, 5},
    {"asp16", 7, "220,5,4.05", "330,2", -1, false, false, false, 5, 1, nullptr, 4},
    {"asp16 without its mpu", 7, "220,5,4.05", "none", -1, false, false, false, 5, 0,
     "Error# 0  MPU 401 UART NOT DETECTED-check card address/parm 13", 4},
    {"asp16 on a 1.x dsp", 7, "220,5,1.05", "330,2", -1, false, false, false, 5, 0, sb_absent, 7},
    {"asp16 absent", 7, "none", "330,2", -1, false, false, false, 5, 0, sb_absent, 7},
};

// Runs each row through open and close on a restarted machine, checking the result, the report,
// the driver state and the interrupt masks.
TEST_F(MidiFixture, SoundBlasterOpenByKindAndFault) {
    for (const SbOpenCase& c : sb_open_cases) {
        SCOPED_TRACE(c.name);
        // The check for no "Error#" on the screen would find an earlier row's report if the screen
        // were carried over.
        hpc.reset();
        start_machine("none", c.mpu, {{"sblaster", c.dsp}});
        // The faults are set after the machine starts and before the open, and all four are
        // assigned in each row so that none lingers from the row before.
        pc::SbFaults& f = pc::sb_faults();
        f.busy_from = c.busy_from;
        f.no_irq = c.no_irq;
        f.no_version = c.no_version;
        f.no_reset_answer = c.no_reset_answer;
        // Both controllers' masks as they stood before the open, for comparison after a failure
        // and after the close.
        uint8_t masks[2] = {pc::port_in(0x21), pc::port_in(0xA1)};
        int16_t r = -1;
        ASSERT_EQ(run_with_key([&] { r = midi_open(0x330, 2, c.kind, 0x220, c.sb_irq); }),
                  harness::HeadlessPc::returned);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(midi_port.open_kind, c.open_kind);
        if (c.report) {
            EXPECT_TRUE(hpc.screen_has(c.report)) << hpc.screen();
            // Turns the digit after "Error# " into a number: '3' - '0' gives 3 for the missing
            // interrupt.
            EXPECT_EQ(midi_port.err, c.report[7] - '0') << "the code shown is err";
        } else {
            EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
        }
        // Kind 7 uses the DSP driver only for a check and closes it again, so INSTALL is 0 there
        // even when the open succeeds.
        EXPECT_EQ(sbcdvr.INSTALL, c.result == 1 && c.kind != kind_sbasp16 ? 1 : 0);
        // Whatever the outcome, the interrupt test must be over and no receive routine set;
        // receiving starts only with a later input on.
        EXPECT_EQ(sbcdvr.IR_TEST, 0);
        EXPECT_EQ(sbcdvr.SLIH_RTN, sbc_noslih);
        if (c.kind == kind_sbasp16 && c.result == 1) {
            EXPECT_EQ(mpudvr.INSTALL, 1);
            EXPECT_FALSE(pc::sb_uart_mode()) << "the check's close resets the DSP";
            EXPECT_TRUE(pc::mpu401_uart_mode());
        }
        // A failed open must put both masks back. A successful one is left out because it has to
        // unmask its own line.
        if (r == 0) {
            EXPECT_EQ(pc::port_in(0x21), masks[0]);
            EXPECT_EQ(pc::port_in(0xA1), masks[1]);
        }
        // The close runs after failed opens too, where it must leave the drivers uninstalled and
        // the master mask as it was found.
        run_with_key(midi_close);
        EXPECT_EQ(sbcdvr.INSTALL, 0);
        EXPECT_EQ(mpudvr.INSTALL, 0);
        EXPECT_EQ(pc::port_in(0x21), masks[0]);
    }
}

// A second open, at another address and line, must be refused before it touches the DSP or the
// state of the first.
TEST_F(MidiFixture, SoundBlasterAlreadyOpen) {
    start_machine("none", "none", {{"sblaster", "220,5"}});
    ASSERT_EQ(sbc_open(0x220, 5, sbc_mode_sb1), 1);
    // Drops the first open's writes, so an empty log later proves that the refused open wrote
    // nothing.
    pc::sb_clear_log();
    int16_t r = -1;
    ASSERT_EQ(run_with_key([&] { r = midi_open(0x330, 2, kind_sb2, 0x240, 7); }),
              harness::HeadlessPc::returned);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(midi_port.err, 2);
    EXPECT_TRUE(hpc.screen_has("Error# 2  Sound Blaster Already Open")) << hpc.screen();
    EXPECT_TRUE(pc::sb_writes().empty()) << "the DSP was touched";
    EXPECT_EQ(sbcdvr.INSTALL, 1);
    EXPECT_EQ(sbcdvr.SBCBASE, 0x220);
    EXPECT_EQ(sbcdvr.line.MIDI_LEVEL, 0x0D);
    sbc_close();
    uint8_t mask = pc::port_in(0x21);
    pc::sb_clear_log();
    sbc_close(); // not installed: nothing happens
    EXPECT_TRUE(pc::sb_writes().empty());
    EXPECT_EQ(pc::port_in(0x21), mask);
}

// Fixes the exact order of writes in a kind 6 open; the busy_from values in the open table depend
// on these positions.
TEST_F(MidiFixture, SoundBlasterOpenWritesTheTestThenUartMode) {
    start_machine("none", "none", {{"sblaster", "220,5,3.02"}});
    ASSERT_EQ(sbc_open(0x220, 5, sbc_mode_sb2), 1);
    EXPECT_EQ(pc::sb_writes(), (std::vector<uint8_t>{0x40, 0x00, 0x80, 0x0A, 0x00, 0xE1, 0x35}));
    EXPECT_EQ(sbcdvr.SBCVERMAJ, 3);
    EXPECT_EQ(sbcdvr.SBCVERMIN, 2);
    pc::sb_clear_log();
    uint64_t t0 = pc::now_us();
    for (uint8_t b : {0x90, 0x3C, 0x7F})
        EXPECT_EQ(sbc_put(b), 1);
    // The first byte finds the DSP free and the next two each wait one byte time, so three puts
    // take at least 2 * 320 = 640 us.
    EXPECT_GE(pc::now_us() - t0, 2 * pc::midi_byte_us) << "each byte waits for the one before";
    EXPECT_EQ(pc::wire_pending_out(), 1u) << "UART mode sends every byte written";
    sbc_close();
    EXPECT_FALSE(pc::sb_uart_mode()) << "the close resets the DSP";
}

// The receive ring holds 2048 unread bytes; one more turns the answer of sbc_get to -2.
TEST_F(MidiFixture, SoundBlasterRingThresholds) {
    for (int n : {2048, 2049}) {
        SCOPED_TRACE(n);
        start_machine("none", "none", {{"sblaster", "220,5"}});
        ASSERT_EQ(sbc_open(0x220, 5, sbc_mode_sb2), 1);
        sbc_set_receiveslih();
        std::vector<uint8_t> data(n);
        // With a period of 253, a slip of 256 or of a whole ring shows up in the data: byte 256 is
        // 3 and byte 2048 is 24, where byte 0 is 0.
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(i % 253);
        pc::wire_peer_send(data.data(), data.size(), pc::now_us());
        // One byte time for each byte and two to spare, so all of them have arrived before the
        // first read.
        advance_us((n + 2) * pc::midi_byte_us);
        // The driver must empty the DSP even when the ring is full; the overflow is in the ring
        // and not in the chip.
        EXPECT_EQ(pc::sb_pending_input(), 0u);
        if (n == 2048) {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(sbc_get(), data[i]) << "byte " << i;
            EXPECT_EQ(sbc_get(), -1);
            continue;
        }
        // Reading does not clear the overflow: -2 repeats until sbc_flush, after which the ring is
        // empty and receives again.
        EXPECT_EQ(sbc_get(), -2);
        EXPECT_EQ(sbc_get(), -2);
        sbc_flush();
        EXPECT_EQ(sbc_get(), -1);
        send_in({0x42});
        advance_us(2 * pc::midi_byte_us);
        EXPECT_EQ(sbc_get(), 0x42);
    }
}

// On a shared line the driver must pass on an interrupt for which its DSP has no byte, and keep
// one for which it has.
TEST_F(MidiFixture, SoundBlasterForeignInterruptGoesToTheEarlierHandler) {
    start_machine("none", "none", {{"sblaster", "220,5"}});
    int earlier = 0;
    // Installed before sbc_open, so that the driver finds it in the vector and can chain to it. It
    // ends the interrupt itself.
    pc::set_vect(0x0D, [&earlier] {
        ++earlier;
        pc::port_out(0x20, 0x20);
    });
    ASSERT_EQ(sbc_open(0x220, 5, sbc_mode_sb2), 1);
    EXPECT_EQ(earlier, 0) << "the interrupt test is the DSP's own, with no byte waiting";
    sbc_set_receiveslih();
    pc::port_trace(true);
    pc::irq_set(5, true); // another card on the line; the DSP has nothing
    pc::service_point();
    pc::irq_set(5, false);
    EXPECT_EQ(earlier, 1);
    // Just one end of interrupt, the earlier handler's. A second one from the driver could end
    // some other interrupt still in service.
    EXPECT_EQ(eoi_writes(), (std::vector<PortAccess>{{0x20, 0x20}}));
    EXPECT_EQ(sbc_get(), -1);
    send_in({0x77});
    advance_us(2 * pc::midi_byte_us);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(sbc_get(), 0x77);
}

// A byte that comes in while the reset waits for AAh goes where interrupt
// data would go; the DSP's own waits are bounded by their poll counts.
TEST_F(MidiFixture, SoundBlasterResetAndWaits) {
    start_machine("none", "none", {{"sblaster", "220,5"}});
    ASSERT_EQ(sbc_open(0x220, 5, sbc_mode_sb2), 1);
    sbc_set_receiveslih();
    // Lays a fake data port and a fake read status port over the DSP's. Bit 7 of the status is set
    // at every read, so a byte always seems to wait, and it is never AAh.
    pc::port_map(
        0x22A, 1, [](uint16_t) -> uint8_t { return 0x55; }, nullptr);
    pc::port_map(
        0x22E, 1, [](uint16_t) -> uint8_t { return 0xFF; }, nullptr);
    EXPECT_EQ(sbc_reset(), 0) << "no AAh among 1000 bytes";
    // The 1000 bytes read while looking for AAh were handed to the receive ring and not thrown
    // away.
    EXPECT_EQ(sbcdvr.receive_ring.RCA, 1000);
    pc::port_unmap(0x22A, 1);
    pc::port_unmap(0x22E, 1);
    EXPECT_EQ(sbc_reset(), 1);
    EXPECT_EQ(sbc_indsp(), 0xFFFF) << "nothing waits after the answer was taken";
    // Each write now runs through its whole poll count before it gives up, and with at least 1 us
    // for each poll that takes 65535 us or more.
    pc::sb_faults().busy = true;
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(sbc_put(0x90), 0);
    EXPECT_GE(pc::now_us() - t0, 65535u) << "fewer than 65535 polls";
}

// Kind 5: 38h before every byte, the toggle 31h around each receive, and no
// sending while input is on.
TEST_F(MidiFixture, Sb1ToggleAndRefusedWrite) {
    start_machine("none", "none", {{"sblaster", "220,5,1.05"}});
    ASSERT_EQ(midi_open(0x330, 2, kind_sb1, 0x220, 5), 1);
    pc::sb_clear_log();
    EXPECT_EQ(midi_put(0x90), 1);
    EXPECT_EQ(pc::sb_writes(), (std::vector<uint8_t>{0x38, 0x90}));

    midi_io(1);
    EXPECT_TRUE(pc::sb_input_on());
    EXPECT_EQ(midi_port.sb1_toggle, 1);
    EXPECT_EQ(midi_port.receive_on, 1);
    EXPECT_EQ(sbcdvr.SLIH_RTN, sbc_receive);
    pc::sb_clear_log();
    int16_t r = 0;
    int bells = hpc.bells();
    uint64_t t0 = pc::now_us();
    // The answer is 1 although the byte is dropped, so a caller learns of the refusal only from
    // the report.
    ASSERT_EQ(run_with_key([&] { r = midi_put(0x3C); }), harness::HeadlessPc::returned);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(hpc.screen_has("Error# 5  SBC 1.0 write while 'on'")) << hpc.screen();
    EXPECT_EQ(hpc.bells(), bells + 2) << "the tone and the report's bell";
    EXPECT_GE(pc::now_us() - t0, 50000u) << "the tone lasts 50 ms";
    EXPECT_TRUE(pc::sb_writes().empty());
    EXPECT_EQ(pc::wire_pending_out(), 0u) << "a byte went out";

    midi_io(0);
    EXPECT_FALSE(pc::sb_input_on());
    EXPECT_EQ(midi_port.sb1_toggle, 0);
    EXPECT_EQ(sbcdvr.SLIH_RTN, sbc_noslih);
    // The log was cleared after input on and the refused put added nothing, so this single 31h is
    // the one for input off.
    EXPECT_EQ(pc::sb_writes(), (std::vector<uint8_t>{0x31}));
}

// Input on and off share the command 31h, so the port layer tracks the state in sb1_toggle and
// reports a call that does not change it. It still writes the 31h then, as the counts of 2 show.
TEST_F(MidiFixture, Sb1ToggleReports) {
    struct Case {
        const char* name;
        int16_t first, second; // midi_io arguments
        bool refused;          // the DSP is busy for the second call
        const char* report;
        int toggles_written;
    };
    const Case cases[] = {
        {"off twice", 0, 0, false, "Error# 0  midi_to off-already OFF", 2},
        {"on twice", 1, 1, false, "Error# 0  midi_to on-already ON", 2},
        {"off refused", 1, 0, true, "Error# 0  midi put 31H prior set_noslih fail", 1},
        {"on refused", 0, 1, true, "Error# 0  midi put 31H after set_receiveslih fail", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_machine("none", "none", {{"sblaster", "220,5,1.05"}});
        ASSERT_EQ(midi_open(0x330, 2, kind_sb1, 0x220, 5), 1);
        // The toggle is 0 after the open, so without this the first input off would already be
        // reported as "already OFF".
        if (c.first == 0) midi_port.sb1_toggle = 1; // as after an input on
        pc::sb_clear_log();
        ASSERT_EQ(run_with_key([&] { midi_io(c.first); }), harness::HeadlessPc::returned);
        EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
        // Only the second call meets a busy DSP; the first has written its 31h, which leaves one
        // in the log.
        pc::sb_faults().busy = c.refused;
        ASSERT_EQ(run_with_key([&] { midi_io(c.second); }), harness::HeadlessPc::returned);
        EXPECT_TRUE(hpc.screen_has(c.report)) << hpc.screen();
        EXPECT_EQ(pc::sb_writes(), std::vector<uint8_t>(c.toggles_written, 0x31))
            << "31h is written whatever the toggle";
        // receive_on follows the request even when the 31h was refused.
        EXPECT_EQ(midi_port.receive_on, c.second);
    }
}

// When the DSP refuses the 38h, midi_put answers 0, unlike the put dropped while input is on,
// which answers 1.
TEST_F(MidiFixture, Sb1CommandRefusedBeforeTheByte) {
    start_machine("none", "none", {{"sblaster", "220,5,1.05"}});
    ASSERT_EQ(midi_open(0x330, 2, kind_sb1, 0x220, 5), 1);
    pc::sb_faults().busy = true;
    int16_t r = -1;
    ASSERT_EQ(run_with_key([&] { r = midi_put(0x90); }), harness::HeadlessPc::returned);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(hpc.screen_has("Error# 5  SBC 1.0 command 38 ouput prior byte out failed"))
        << hpc.screen();
}

// Kinds 6 and 7 send each byte as it is; THRU and UART commands do nothing.
TEST_F(MidiFixture, Sb2AndAsp16PutsAndCommands) {
    struct Case {
        int16_t kind;
        const char* dsp;
    };
    for (const Case& c : {Case{kind_sb2, "220,5,2.01"}, Case{kind_sbasp16, "220,5,4.05"}}) {
        SCOPED_TRACE(c.kind);
        start_machine("none", "330,2", {{"sblaster", c.dsp}});
        ASSERT_EQ(midi_open(0x330, 2, c.kind, 0x220, 5), 1);
        pc::sb_clear_log();
        pc::mpu401_clear_log();
        // These calls report success without writing anything. The logs are read only after the
        // put, so they cover both commands and the reset.
        EXPECT_EQ(midi_command(0x3F), 1);
        EXPECT_EQ(midi_command(0x89), 1);
        midi_reset();
        EXPECT_EQ(midi_put(0xF0), 1);
        EXPECT_EQ(pc::wire_pending_out(), 1u);
        // Kind 6 sends through the DSP, so its log shows the byte. Kind 7 leaves the DSP log empty
        // although the byte is on the wire, since it sends through the MPU.
        bool dsp = c.kind == kind_sb2;
        EXPECT_EQ(pc::sb_writes(), dsp ? std::vector<uint8_t>{0xF0} : std::vector<uint8_t>{});
        EXPECT_TRUE(pc::mpu401_commands().empty());
        midi_close();
    }
}

} // namespace
