// The port layer over the virtual machine: the slot-3 gate, the open reports
// of every kind, the THRU commands and the exchange through a loop cable.
#include "midi_fixture.h"
#include "midi/mvmidi.h"
#include "pc/keyboard.h"
#include "pc/wire.h"

#include <string>

namespace {

using MidiPortTest = MidiFixture;

// The one typed key ends the report's wait, and none left over shows that the report consumed it.
TEST_F(MidiPortTest, ErrorReportTextAndKey) {
    hpc.keys("x");
    ASSERT_EQ(hpc.run([] { error(42, "Something went"); }), harness::HeadlessPc::returned);
    EXPECT_TRUE(hpc.screen_has("Error# 42  Something went"));
    EXPECT_TRUE(hpc.screen_has("Any key to continue"));
    EXPECT_EQ(hpc.bells(), 1);
    EXPECT_EQ(hpc.keys_left(), 0);
}

// An extended key arrives as two codes, 0 and then the scan code, here 3Bh. If the report took
// only the first, the next read would give 3Bh instead of z.
TEST_F(MidiPortTest, ErrorReportTakesAnExtendedKeyWhole) {
    hpc.ext(0x3B);
    hpc.keys("z");
    ASSERT_EQ(hpc.run([] { error(1, "x"); }), harness::HeadlessPc::returned);
    int next = -1;
    hpc.run([&next] { next = pc::key_getch(); });
    EXPECT_EQ(next, 'z');
}

struct OpenCase {
    const char* name;
    int16_t kind;
    const char* card;
    // Run after the machine is built and before the open. A fault must not outlast its row: the
    // row after no_ack expects error 3, which the open reaches only if the card acknowledges
    // again.
    void (*fault)();
    int16_t address;
    int16_t irq;
    int16_t result;
    const char* report; // nullptr: no report
    // The kind is recorded even when the open fails, and even for 10, which no driver serves.
    int16_t open_kind;
};

void no_fault() {}
void no_ack() {
    pc::mpu401_faults().no_ack = true;
}
void no_irq() {
    pc::mpu401_faults().no_irq = true;
}

// A card at another address reports the same as no card, and a card on another line the same as
// one that never interrupts. Kind 4 opens on a card with no IRQ, and kind 9 opens with no card at
// all. For kind 2 the address holds COM and model: 999 is COM 0 with model 999, and the port is
// refused before the model is looked at.
const OpenCase open_cases[] = {
    {"mpu", 0, "330,2", no_fault, 0x330, 2, 1, nullptr, 0},
    {"mpu absent", 0, "none", no_fault, 0x330, 2, 0,
     "Error# 0  MPU 401 CARD NOT DETECTED-check card address/parm 13", 0},
    {"mpu other address", 0, "330,2", no_fault, 0x300, 2, 0,
     "Error# 0  MPU 401 CARD NOT DETECTED-check card address/parm 13", 0},
    {"mpu no ack", 0, "330,2", no_ack, 0x330, 2, 0,
     "Error# 0  MPU 401 CARD NOT DETECTED-check card address/parm 13", 0},
    {"mpu no interrupt", 0, "330,2", no_irq, 0x330, 2, 0,
     "Error# 3  No MPU 401 Interrupt-check IRQ setting/parm 14.", 0},
    {"mpu other line", 0, "330,5", no_fault, 0x330, 2, 0,
     "Error# 3  No MPU 401 Interrupt-check IRQ setting/parm 14.", 0},
    {"uart", 4, "330,none", no_fault, 0x330, 2, 1, nullptr, 4},
    {"uart absent", 4, "none", no_fault, 0x330, 2, 0,
     "Error# 0  MPU 401 UART NOT DETECTED-check card address/parm 13", 4},
    {"polled absent", 9, "none", no_fault, 0x330, 2, 1, nullptr, 9},
    {"c1", 1, "330,2", no_fault, 0x330, 2, 0, "Error# 0  CAPI_ID-CAPI.EXE not loaded!", 1},
    {"midiator", 2, "330,2", no_fault, 1101, 2, 0, "Error# 1   <- illegal COM., need New Parms.",
     2},
    {"midiator com2", 2, "330,2", no_fault, 2103, 2, 0,
     "Error# 2   <- illegal COM., need New Parms.", 2},
    {"midiator com0", 2, "330,2", no_fault, 999, 2, 0,
     "Error# 0   <- illegal COM., need New Parms.", 2},
    {"pcmf", 3, "330,2", no_fault, 0x2A20, 2, 0, "Error# 0  IBM PC Music Feature Not Detected", 3},
    {"sb1", 5, "330,2", no_fault, 0x330, 2, 0,
     "Error# 0  SOUND BLASTER NOT DETECTED-check address parm 20", 5},
    {"sb2", 6, "330,2", no_fault, 0x330, 2, 0,
     "Error# 0  SOUND BLASTER NOT DETECTED-check address parm 20", 6},
    {"sbasp16", 7, "330,2", no_fault, 0x330, 2, 0,
     "Error# 0  SOUND BLASTER NOT DETECTED-check address parm 20", 7},
    {"media vision", 8, "330,2", no_fault, 0x330, 2, 0,
     "Error# 0  Media Vision PAS 16 Not detected", 8},
    {"no such kind", 10, "330,2", no_fault, 0x330, 2, 0, nullptr, 10},
};

TEST_F(MidiPortTest, OpenByKindAndCardFault) {
    for (const OpenCase& c : open_cases) {
        SCOPED_TRACE(c.name);
        hpc.reset();
        start_machine("none", c.card);
        c.fault();
        // Read before the open, so that a failed open can be shown to leave the controller's mask
        // as it was.
        uint8_t mask = pc::port_in(0x21);
        // Neither 0 nor 1, so a result that was never assigned cannot pass.
        int16_t r = -1;
        ASSERT_EQ(run_with_key([&] { r = midi_open(c.address, c.irq, c.kind, 0x220, 5); }),
                  harness::HeadlessPc::returned);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(midi_port.open_kind, c.open_kind);
        if (c.report) {
            EXPECT_TRUE(hpc.screen_has(c.report)) << hpc.screen();
            EXPECT_TRUE(hpc.screen_has("Any key to continue"));
            // The report took the typed key. After an open without a report the key is still
            // there, so this is checked only here.
            EXPECT_EQ(hpc.keys_left(), 0);
        } else {
            EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
        }
        if (r == 0) {
            EXPECT_EQ(mpudvr.INSTALL, 0) << "a failed open left the driver installed";
            EXPECT_EQ(pc::port_in(0x21), mask);
        }
        // Closing must also work after a failed open, when nothing is installed.
        run_with_key(midi_close);
        EXPECT_EQ(mpudvr.INSTALL, 0);
    }
}

TEST_F(MidiPortTest, SecondReportLinesAndAlreadyOpen) {
    ASSERT_EQ(run_with_key([] { midi_open(0x330, 2, 1, 0x220, 5); }),
              harness::HeadlessPc::returned);
    EXPECT_TRUE(hpc.screen_has("For C1 only, Run CAPI,First")) << hpc.screen();

    hpc.reset();
    start_machine("none", "330,2");
    // The driver is opened behind the port layer's back, so midi_open meets one that is already
    // installed. It must refuse with error 2 and must not close the driver on its way out.
    ASSERT_EQ(mcc_open(0x330, 2, 1), 1);
    int16_t r = -1;
    ASSERT_EQ(run_with_key([&] { r = midi_open(0x330, 2, 0, 0x220, 5); }),
              harness::HeadlessPc::returned);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(midi_port.err, 2);
    EXPECT_TRUE(hpc.screen_has("Error# 2  MPU Driver Already open")) << hpc.screen();
    EXPECT_EQ(mpudvr.INSTALL, 1) << "the driver that was open stays open";
}

// With slot 3 at 0 the six gated operations do nothing at all, put and
// command still report success and get reports nothing waiting.
TEST_F(MidiPortTest, SlotThreeGate) {
    struct Op {
        const char* name;
        std::function<int16_t()> run;
        // The void operations use the comma operator to return 0, so one comparison fits them all.
        int16_t result; // what it returns while the gate is shut (0 for void)
    };
    const Op ops[] = {
        {"put", [] { return midi_put(0x90); }, 1},
        {"command", [] { return midi_command(0x3F); }, 1},
        {"get", [] { return midi_get(); }, -1},
        {"io on", [] { return midi_io(1), int16_t{0}; }, 0},
        {"io off", [] { return midi_io(0), int16_t{0}; }, 0},
        {"flush", [] { return midi_flush(), int16_t{0}; }, 0},
        {"reset", [] { return midi_reset(), int16_t{0}; }, 0},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        start_machine("loop", "330,2");
        ASSERT_EQ(midi_open(0x330, 2, kind_mpu, 0x220, 5), 1);
        // Puts one byte in the ring by calling the receive routine directly, as the interrupt
        // would. A get or a flush that passed the gate would then have something to take.
        mcc_set_receiveslih();
        mcc_receive(0x55);
        // The gate is shut only now, when the driver is open and holds a byte.
        common('w', 3, 0);
        pc::mpu401_clear_log();
        pc::port_trace(true);
        EXPECT_EQ(op.run(), op.result);
        EXPECT_TRUE(pc::port_writes().empty()) << "the card was touched";
        EXPECT_TRUE(pc::mpu401_commands().empty());
        // RCA still counts the one byte, so neither get nor flush touched the ring. SLIH_RTN would
        // have changed if the switch to input off had passed.
        EXPECT_EQ(mpudvr.receive_ring.RCA, 1);
        EXPECT_EQ(mpudvr.SLIH_RTN, mcc_receive);
        pc::port_trace(false);
    }
    // Open and close are not gated.
    midi_close();
    // Slot 3 is still 0 here, and close and open work all the same.
    EXPECT_EQ(mpudvr.INSTALL, 0);
    EXPECT_EQ(midi_open(0x330, 2, kind_mpu, 0x220, 5), 1);
    EXPECT_EQ(mpudvr.INSTALL, 1);
}

// The gate stands before every kind's branch: nothing reaches a driver or a
// toolkit, no report is shown and no state changes, whatever kind is in force.
TEST_F(MidiPortTest, SlotThreeGateForEveryKind) {
    // 0 to 9 are the interface kinds and 10 has no driver.
    for (int16_t kind = 0; kind <= 10; ++kind) {
        SCOPED_TRACE(kind);
        hpc.reset();
        start_machine("loop", kind == kind_mpu_polled ? "330,none" : "330,2");
        // Only the MPU-401 kinds have their card in this machine and are really opened. The others
        // just get their number put in open_kind, which is enough to lead an ungated call into
        // their branch.
        if (kind == kind_mpu || kind == kind_mpu_uart || kind == kind_mpu_polled) {
            ASSERT_EQ(midi_open(0x330, 2, kind, 0x220, 5), 1);
        }
        midi_port.open_kind = kind;
        // The flags are set to 1 so that an operation clearing one of them would show.
        midi_port.receive_on = 1;
        midi_port.transmit_active = 1;
        midi_port.sb1_toggle = 1;
        common('w', 3, 0);
        // A copy taken after the flags are set and the gate is shut, to compare with once the
        // calls are done.
        MidiPortState before = midi_port;
        pc::port_trace(true);
        pc::mpu401_clear_log();
        int16_t put = 0, thru = 0, uart = 0, get = 0;
        // No key is typed: a report would wait for one, and the run would not end as returned.
        ASSERT_EQ(hpc.run([&] {
            midi_io(1);
            midi_io(0);
            midi_flush();
            uart = midi_command(0x3F);
            thru = midi_command(0x89);
            put = midi_put(0xF0);
            get = midi_get();
            midi_reset();
        }),
                  harness::HeadlessPc::returned);
        EXPECT_EQ(put, 1);
        EXPECT_EQ(uart, 1);
        EXPECT_EQ(thru, 1);
        EXPECT_EQ(get, -1);
        EXPECT_TRUE(pc::port_writes().empty());
        EXPECT_TRUE(pc::mpu401_commands().empty());
        // Blank lines are allowed; any other character on the screen would be a report.
        EXPECT_EQ(hpc.screen().find_first_not_of('\n'), std::string::npos) << hpc.screen();
        EXPECT_EQ(midi_port.receive_on, before.receive_on);
        EXPECT_EQ(midi_port.transmit_active, before.transmit_active);
        EXPECT_EQ(midi_port.sb1_toggle, before.sb1_toggle);
        EXPECT_EQ(midi_port.err, before.err);
        // The last byte of the setup block stands for the whole: a setup read into it would reach
        // the end.
        EXPECT_EQ(midi_port.pcmf_setup[pcmf_setup_bytes - 1],
                  before.pcmf_setup[pcmf_setup_bytes - 1]);
        pc::port_trace(false);
    }
}

// A kind that nothing serves sends nothing: put reports it, get has nothing.
TEST_F(MidiPortTest, KindWithoutADriver) {
    // Set by hand, with slot 3 open from the fixture, so the calls pass the gate and find no
    // branch for the kind.
    midi_port.open_kind = 10;
    int16_t put = -1, get = 0, command = 0;
    ASSERT_EQ(run_with_key([&] {
                  put = midi_put(0x90);
                  get = midi_get();
                  command = midi_command(0x89);
              }),
              harness::HeadlessPc::returned);
    // Only the put reports, which is why one key is enough. The command has nothing to send and
    // still returns 1.
    EXPECT_EQ(put, 0);
    EXPECT_EQ(get, -1);
    EXPECT_EQ(command, 1);
    EXPECT_TRUE(hpc.screen_has("Error# 77  prog error-no exit from midi_put sub")) << hpc.screen();
    EXPECT_EQ(hpc.keys_left(), 0);
}

TEST_F(MidiPortTest, ThruCommandsAsTheCardSeesThem) {
    struct Case {
        int16_t slot;
        std::vector<uint8_t> seen;
        bool thru;
    };
    // Slot 268 selects the commands that follow the reset FFh: 0 turns THRU off with 88h, and a
    // nonzero value turns it on with 89h. 7 acts as 1 does, so the slot is tested only for zero.
    for (const Case& c : {Case{0, {0xFF, 0x33, 0x88, 0x90}, false},
                          Case{1, {0xFF, 0x89, 0x91}, true}, Case{7, {0xFF, 0x89, 0x91}, true}}) {
        SCOPED_TRACE(c.slot);
        start_machine("none", "330,2");
        ASSERT_EQ(midi_open(0x330, 2, kind_mpu, 0x220, 5), 1);
        // The card is put in UART mode first, so that the check at the end shows the reset
        // bringing it out again.
        EXPECT_EQ(midi_command(0x3F), 1);
        EXPECT_TRUE(pc::mpu401_uart_mode());
        common('w', 268, c.slot);
        // Drops the commands of the open and the 3Fh, leaving only what midi_reset sends.
        pc::mpu401_clear_log();
        midi_reset();
        EXPECT_EQ(pc::mpu401_commands(), c.seen);
        EXPECT_EQ(pc::mpu401_thru_on(), c.thru);
        EXPECT_FALSE(pc::mpu401_uart_mode()) << "the reset leaves the card intelligent";
    }
}

// Kinds 4 and 9 keep the card in UART mode from open to close. There a command would be of no use,
// and a reset would end the mode while the port is still in use, so both calls send nothing. FFh
// goes out only with the close.
TEST_F(MidiPortTest, OtherMpuKindsIgnoreCommandsAndReset) {
    for (int16_t kind : {kind_mpu_uart, kind_mpu_polled}) {
        SCOPED_TRACE(kind);
        start_machine("none", kind == kind_mpu_polled ? "330,none" : "330,2");
        ASSERT_EQ(midi_open(0x330, 2, kind, 0x220, 5), 1);
        pc::mpu401_clear_log();
        EXPECT_EQ(midi_command(0x89), 1);
        midi_reset();
        EXPECT_TRUE(pc::mpu401_commands().empty());
        EXPECT_TRUE(pc::mpu401_uart_mode());
        midi_close();
        EXPECT_EQ(pc::mpu401_commands(), (std::vector<uint8_t>{0xFF}));
        EXPECT_FALSE(pc::mpu401_uart_mode());
    }
}

TEST_F(MidiPortTest, InputSwitchAndFlush) {
    ASSERT_EQ(midi_open(0x330, 2, kind_mpu_uart, 0x220, 5), 1);
    midi_io(1);
    // SLIH_RTN is the routine that gets each received byte: mcc_receive stores it, mcc_noslih
    // drops it. midi_io switches between the two.
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_receive);
    midi_io(2); // neither on nor off
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_receive);
    // Stores a byte as the interrupt would, to give the flush something to discard.
    mcc_receive(1);
    midi_flush();
    EXPECT_EQ(midi_get(), -1);
    midi_io(0);
    EXPECT_EQ(mpudvr.SLIH_RTN, mcc_noslih);
}

// With a negative timing parameter nbiostime stops reading the BIOS ticks and counts its own
// calls. 0 restarts the count and returns 0; another argument adds one whatever its size, so 7
// after 2 gives 3.
TEST_F(MidiPortTest, SoftClockWhenTimingRunsOnCountedLoops) {
    // With the timing at its start state the real BIOS tick count comes back.
    EXPECT_EQ(nbiostime(0), pc::bios_ticks());
    time_par = -5;
    set_msg_timing(-5);
    uint64_t t0 = pc::now_us();
    EXPECT_EQ(nbiostime(0), 0);
    EXPECT_GT(pc::now_us(), t0) << "each soft tick pauses";
    EXPECT_EQ(nbiostime(1), 1);
    EXPECT_EQ(nbiostime(1), 2);
    EXPECT_EQ(nbiostime(7), 3);
    EXPECT_EQ(nbiostime(0), 0);
}

// The identity request goes out and, over a cable from MIDI out to MIDI in,
// comes back byte for byte, as the exchanges of the program drive it.
class LoopExchange : public MidiFixture, public ::testing::WithParamInterface<int16_t> {};

TEST_P(LoopExchange, IdentityRequestComesBack) {
    int16_t kind = GetParam();
    // The polled kind gets a card without an interrupt line, so its bytes can only arrive by
    // polling.
    start_machine("loop", kind == kind_mpu_polled ? "330,none" : "330,2");
    ASSERT_EQ(midi_open(0x330, 2, kind, 0x220, 5), 1);
    midi_io(1);
    EXPECT_EQ(midi_command(0x3F), 1);
    midi_flush();
    const std::vector<int16_t> request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    for (int16_t b : request)
        ASSERT_EQ(midi_put(static_cast<uint8_t>(b)), 1);
    std::vector<int16_t> got;
    int32_t start = nbiostime(0);
    // The limit is 20 ticks, a little over a second at 18.2 ticks a second. nbiostime(0) marks the
    // start and nbiostime(1) reads on from it.
    while (got.size() < request.size() && nbiostime(1) - start < 2 * 10) {
        int16_t c = midi_get();
        if (c >= 0) got.push_back(c);
        // -2 is an overrun; it must stop the test here rather than pass for an empty ring.
        ASSERT_NE(c, -2);
    }
    midi_io(0);
    midi_reset();
    EXPECT_EQ(got, request);
    EXPECT_EQ(midi_get(), -1);
    midi_close();
    EXPECT_EQ(mpudvr.INSTALL, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoopExchange,
                         ::testing::Values(kind_mpu, kind_mpu_uart, kind_mpu_polled),
                         [](const auto& info) { return "kind" + std::to_string(info.param); });

// Between exchanges the driver discards what comes in.
TEST_F(MidiPortTest, InputOffDiscards) {
    start_machine("loop", "330,2");
    ASSERT_EQ(midi_open(0x330, 2, kind_mpu_uart, 0x220, 5), 1);
    midi_io(0);
    midi_put(0xF8);
    // Time for the byte to go out and come back over the cable, with one byte time to spare.
    advance_us(3 * pc::midi_byte_us);
    EXPECT_EQ(midi_get(), -1);
    // The byte was taken from the card and dropped. Left there, it would turn up in the next
    // exchange.
    EXPECT_EQ(pc::mpu401_pending_input(), 0u);
}

// A receive that waits out its time-out costs no real time on the virtual
// clock: the waits jump to the next tick.
TEST_F(MidiPortTest, TimeOutWaitIdlesOnTheVirtualClock) {
    ASSERT_EQ(midi_open(0x330, 2, kind_mpu_uart, 0x220, 5), 1);
    midi_io(1);
    int32_t start = nbiostime(0);
    long turns = 0;
    // 182 ticks are about 10 seconds at 18.2 ticks a second.
    while (nbiostime(1) - start < 182) {
        ASSERT_EQ(midi_get(), -1);
        ++turns;
    }
    // 2000 turns over 182 ticks is about 11 a tick. That holds only if an empty get or the clock
    // read lets virtual time jump ahead instead of spinning.
    EXPECT_LT(turns, 2000);
}

} // namespace
