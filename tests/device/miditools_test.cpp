// The utility screen's MIDI tools on the headless PC: capture with its
// progress marks, buffer limits and SysEx check, save and send back, the
// send's pause after each F7 and its Esc, program change bytes on the wire,
// the trace's lines and midigetw's time-out. Loops that poll ports and keys
// get their stopping key at a virtual time.
#include "device/miditools.h"
#include "device_fixture.h"

#include "midi/mpudvr.h"
#include "pc/memory.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

#include <cstdio>

namespace {

// Times are virtual microseconds, as pc::now_us() counts them, so 20 * ms is 20000.
constexpr uint64_t ms = 1000;

// A far end that only listens, and remembers when each byte arrived.
class ListeningPeer : public pc::MidiPeer {
  public:
    // Grows until a test clears it. Tests that run several cases empty it before each one.
    std::vector<std::pair<uint8_t, uint64_t>> heard;
    void on_byte(uint8_t b, uint64_t us) override { heard.emplace_back(b, us); }
    Bytes bytes() const {
        Bytes b;
        for (const auto& h : heard)
            b.push_back(h.first);
        return b;
    }
};

// Gives data_bytes + 2 bytes in all: sysex_message(3) is F0 00 01 02 F7. The mask keeps the data
// below 0x80, so a long message wraps to 00 after 7F and no data byte can be taken for a status
// byte.
Bytes sysex_message(size_t data_bytes, uint8_t first = 0) {
    Bytes b{0xF0};
    for (size_t i = 0; i < data_bytes; ++i)
        b.push_back(uint8_t((first + i) & 0x7F));
    b.push_back(0xF7);
    return b;
}

// Built from the iterator pair, so zero bytes inside a message do not end the text.
std::string as_text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Runs the tools in virtual time. Unless a test calls listen(), the simulated instrument is at the
// far end of the wire; after listen() it is the peer, which answers nothing and so leaves just the
// bytes that were sent. SetUp resets the parameter table, windows, file dialog and chain, since
// these outlive a single test.
class ToolsTest : public DeviceTest {
  protected:
    ListeningPeer peer;
    // Byte 6 decides how prog_change numbers programs: with 4 they count from 1, with 5 from 0.
    // ProgramChangeBytes sets it for each case.
    uint8_t device_info[8] = {0x64, 0x01, 0x01, 0x00, 5, 2, 5, 12};

    void SetUp() override {
        DeviceTest::SetUp();
        params_reset();
        window_reset();
        filedlg_reset();
        chain_reset();
        install_handler();
        param_table[par_sysex_info].value = 0; // no header questions
    }
    void listen() { start("peer", &peer); }
    // Bytes from the far end, the first arriving after the given time.
    void arrive_after(uint64_t us, const Bytes& b) {
        // The time counts from this call and not from the start of the tool, so the bytes have to
        // be queued just before the tool runs.
        pc::wire_peer_send(b.data(), b.size(), pc::now_us() + us);
    }
    // For loops that poll the keyboard. Keys given with hpc.keys answer the prompts and do not end
    // a capture, so the key that stops one has to come from here.
    void key_after(uint64_t us, int key) { hpc.key_at(pc::now_us() + us, key); }
    void tool(int16_t mode) {
        run_code([&] {
            midi_utility(2, mode, mu_larger_memory, param_table);
            return 0;
        });
    }
    // What the far end has heard once the wire has delivered everything.
    Bytes heard() {
        // A tool can return while its last bytes are still on the wire. At 31250 baud a byte takes
        // 320 us, so 500 ms is enough for about 1560 bytes.
        advance_us(500 * ms);
        return peer.bytes();
    }
};

} // namespace

TEST_F(ToolsTest, CaptureOfAnIdentityReplySavedToAFile) {
    // Another device on the line asks the instrument who it is; the PC listens.
    pc::schedule_at(pc::now_us() + 20 * ms, [this] {
        // The request is fed straight into the instrument and never passes the PC's port, so the
        // capture holds the reply alone.
        for (uint8_t b : Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7})
            inst.on_byte(b, pc::now_us());
    });
    key_after(300 * ms, ' ');
    // No display, no print, then yes to saving and the file name.
    hpc.keys("NNYCAP.SXC\r");
    tool(mu_capture);
    ASSERT_EQ(inst.count(sim::MsgKind::identity_request), 1u);
    Bytes reply = inst.sent.back().bytes;
    ASSERT_EQ(reply.size(), 15u);
    EXPECT_TRUE(screen_has("F0.F7")) << hpc.screen();
    EXPECT_TRUE(screen_has("15 BYTES RECEIVED!"));
    EXPECT_TRUE(screen_has("File Saved"));
    EXPECT_FALSE(screen_has("Caution"));
    // With the header questions turned off the file is the captured bytes and nothing else.
    EXPECT_EQ(hpc.read_file("CAP.SXC"), as_text(reply));
    EXPECT_EQ(hpc.keys_left(), 0);
}

TEST_F(ToolsTest, CaptureMarksEveryTwentyBytesBetweenF0AndF7) {
    arrive_after(20 * ms, sysex_message(43));
    key_after(300 * ms, ' ');
    hpc.keys("NNN");
    tool(mu_capture);
    // Each group of twenty that was begun gives a dot: 43 data bytes give three, while the 13 of
    // the identity reply gave one.
    EXPECT_TRUE(screen_has("F0...F7")) << hpc.screen();
    EXPECT_TRUE(screen_has("45 BYTES RECEIVED!"));
}

TEST_F(ToolsTest, CaptureThatIsNotOneSysExMessageAsksBeforeSaving) {
    struct Case {
        Bytes bytes;
        const char* answer;
        bool saved;
    } cases[] = {
        {{0x90, 0x3C, 0x40}, "N", false},
        {{0x90, 0x3C, 0x40}, "Y", true},
        {{0xF0, 0x01, 0x02}, "Y", true}, // no F7 at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(as_text(c.bytes) + c.answer);
        // A file left by the case before would make file_exists true for a case that saved
        // nothing.
        std::remove(hpc.host_path("CAP.SXC").c_str());
        arrive_after(20 * ms, c.bytes);
        key_after(300 * ms, ' ');
        // The file name is queued only when the caution is answered with Y. Together with the
        // check that no key is left, this shows that a refusal never reaches the name prompt.
        hpc.keys(std::string("NNY") + c.answer + (c.saved ? "CAP.SXC\r" : ""));
        tool(mu_capture);
        EXPECT_TRUE(screen_has("Caution: First byte not F0 or Last byte not F7")) << hpc.screen();
        EXPECT_EQ(hpc.file_exists("CAP.SXC"), c.saved);
        if (c.saved) {
            EXPECT_EQ(hpc.read_file("CAP.SXC"), as_text(c.bytes));
        }
        EXPECT_EQ(hpc.keys_left(), 0);
    }
}

TEST_F(ToolsTest, CaptureStoppedAtOnceHoldsNothing) {
    key_after(1 * ms, ' ');
    tool(mu_capture);
    // The leading space keeps a count such as 10 from matching.
    EXPECT_TRUE(screen_has(" 0 BYTES RECEIVED!")) << hpc.screen();
    EXPECT_TRUE(screen_has("No Action"));
    EXPECT_FALSE(screen_has("Want to Display"));
}

TEST_F(ToolsTest, TheLargerMemoryIsTakenAndAFullBufferStopsTheCapture) {
    pc::set_near_budget(1000);
    pc::set_far_budget(1500);
    // The 1602 bytes are more than the far budget of 1500, so the buffer has to fill up.
    arrive_after(20 * ms, sysex_message(1600));
    hpc.keys(" NNN"); // the key after BUFFER FULL, then the three questions
    int32_t figure = 0;
    run_code([&] {
        // Measured inside the run, right before the tool makes the same measurement, so that
        // memory taken earlier is already accounted for.
        figure = int32_t(pc::far_free_space()) - memory_margin;
        midi_utility(2, mu_capture, mu_larger_memory, param_table);
        return 0;
    });
    // Near memory cannot offer more than its budget of 1000, so a figure above that proves far
    // memory to be the larger one.
    ASSERT_GT(figure, 1000);
    EXPECT_TRUE(screen_has(std::to_string(figure) + " Bytes of Far Memory Available"));
    // With a figure of 1400, for example, the last byte is stored while 1390 are held, and the
    // count shown is 1391, which is the figure less 9.
    EXPECT_TRUE(screen_has("BUFFER FULL  **** DATA INCOMPLETE ******")) << hpc.screen();
    // Stored while no more than size - 10 were held.
    EXPECT_TRUE(screen_has(" " + std::to_string(figure - 9) + " BYTES RECEIVED!"));
    EXPECT_EQ(pc::far_free_space(), uint32_t(figure + memory_margin)) << "the block went back";
}

TEST_F(ToolsTest, NearMemoryWhenItIsTheLarger) {
    pc::set_near_budget(20000);
    pc::set_far_budget(3000);
    key_after(1 * ms, ' ');
    int32_t figure = 0;
    run_code([&] {
        figure = int32_t(pc::near_free_space()) - memory_margin;
        midi_utility(2, mu_capture, mu_larger_memory, param_table);
        return 0;
    });
    EXPECT_TRUE(screen_has(std::to_string(figure) + " Bytes of Near Memory Available"))
        << hpc.screen();
    // The buffer is given back even when the capture took in nothing.
    EXPECT_EQ(pc::near_free_space(), uint32_t(figure + memory_margin));
}

TEST_F(ToolsTest, NoMemoryForTheBuffer) {
    pc::set_near_budget(64);
    pc::set_far_budget(64);
    // One key for the exit prompt. The capture never starts, so no stopping key is needed.
    hpc.keys("x");
    tool(mu_capture);
    EXPECT_TRUE(screen_has("No Memory Allocated")) << hpc.screen();
    EXPECT_TRUE(screen_has("Any key to exit"));
    EXPECT_FALSE(screen_has("Initiate MIDI data transfer"));
    EXPECT_EQ(hpc.keys_left(), 0);
}

TEST_F(ToolsTest, AnOverrunEndsTheCaptureWithWhatWasHeld) {
    arrive_after(5 * ms, sysex_message(3));
    // With RCA at 3000 the receiver reports an overrun without that many bytes having to arrive.
    // At 30 ms the five bytes sent from 5 ms on have long been stored, so they are what the
    // capture keeps.
    pc::schedule_at(pc::now_us() + 30 * ms, [] { mpudvr.receive_ring.RCA = 3000; });
    hpc.keys(" NNN");
    tool(mu_capture);
    EXPECT_TRUE(screen_has("DATA OVERRUN  **** DATA INCOMPLETE ******")) << hpc.screen();
    EXPECT_TRUE(screen_has(" 5 BYTES RECEIVED!"));
}

TEST_F(ToolsTest, SavedCaptureSentBackToTheInstrument) {
    Bytes msg = sysex_message(30, 5);
    hpc.write_file("BACK.SXC", as_text(msg));
    // Name, no display, no print, send, no pause, no second send.
    hpc.keys("BACK.SXC\rNNY\rN");
    tool(mu_load_file);
    // The last bytes may still be on the wire: 32 bytes need about 10 ms.
    advance_us(100 * ms);
    EXPECT_TRUE(screen_has("32 BYTES RECEIVED!")) << hpc.screen();
    EXPECT_TRUE(screen_has("MIDI send complete"));
    ASSERT_FALSE(inst.log.empty());
    EXPECT_EQ(inst.log.back().bytes, msg);
    EXPECT_EQ(hpc.keys_left(), 0);
}

TEST_F(ToolsTest, SendAgainSendsTheBytesOnceMore) {
    listen();
    Bytes msg = sysex_message(3);
    hpc.write_file("TWICE.SXC", as_text(msg));
    // The pause is asked for before each sending, which is why a return follows both the first Y
    // and the second.
    hpc.keys("TWICE.SXC\rNNY\rY\rN");
    tool(mu_load_file);
    Bytes twice = msg;
    twice.insert(twice.end(), msg.begin(), msg.end());
    EXPECT_EQ(heard(), twice);
}

// A file refused at its header question is asked for again, three times.
TEST_F(ToolsTest, LoadAsksForTheFileThreeTimes) {
    std::string line1 = "captured", line2 = "bank A";
    // Two leading characters, then two lines each filled with zero bytes to 61, which makes 124
    // bytes before the message.
    std::string header = "11" + line1 + std::string(61 - line1.size(), '\0') + line2 +
                         std::string(61 - line2.size(), '\0');
    hpc.write_file("HEAD.SXC", header + as_text(sysex_message(2)));
    struct Case {
        std::string keys;
        bool loaded;
    } cases[] = {
        {"HEAD.SXC\rNHEAD.SXC\rNHEAD.SXC\rN", false},
        {"HEAD.SXC\rNHEAD.SXC\rYNNN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        hpc.keys(c.keys);
        run_code([&] {
            // The received count is searched for on the whole screen, so text from an earlier case
            // must not remain.
            pc::con_clrscr();
            midi_utility(2, mu_load_file, mu_larger_memory, param_table);
            return 0;
        });
        // Only the message F0 00 01 F7 is counted, not the header before it.
        EXPECT_EQ(screen_has(" 4 BYTES RECEIVED!"), c.loaded) << hpc.screen();
        EXPECT_EQ(hpc.keys_left(), 0);
    }
}

TEST_F(ToolsTest, LoadAbortedInTheDialog) {
    hpc.keys("\x1b");
    tool(mu_load_file);
    EXPECT_TRUE(screen_has("Operator Abort")) << hpc.screen();
    EXPECT_FALSE(screen_has("BYTES RECEIVED"));
}

TEST_F(ToolsTest, PauseAfterEachF7) {
    struct Case {
        const char* keys;
        uint64_t least_us, most_us; // from the F7 to the next F0 at the far end
    } cases[] = {
        {"\r", 320, 330},
        {"0.5\r", 498 * ms, 501 * ms}, // the F7 waited behind four bytes
        {"2\x1b", 320, 330},           // Esc after the number: no pause
    };
    listen();
    Bytes two = sysex_message(3);
    Bytes second = sysex_message(2);
    two.insert(two.end(), second.begin(), second.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The indexes used below count from the first byte of this case.
        peer.heard.clear();
        hpc.keys(c.keys);
        // The last argument is the index of the last byte and not the length: 8 for these nine
        // bytes.
        run_code([&] { return midi_out(mo_near, two.data(), nullptr, int32_t(two.size() - 1)); });
        // Has to be an ASSERT, since the lines below index into what was heard.
        ASSERT_EQ(heard(), two);
        // Byte 4 is the F7 of the first message and byte 5 the F0 of the second. Without a pause
        // they are one byte time apart, 320 us. With 0.5 the pause starts when the F7 is handed
        // over, 1600 us before it has arrived, so the gap is about 500000 + 320 - 1600 = 498720
        // us.
        uint64_t gap = peer.heard[5].second - peer.heard[4].second;
        EXPECT_GE(gap, c.least_us);
        EXPECT_LE(gap, c.most_us);
    }
}

TEST_F(ToolsTest, EscDuringSendingIsNoticedAtTheNextTwentyBytes) {
    listen();
    Bytes bytes;
    // Five messages of ten bytes each, so the twentieth byte is the F7 that ends the second
    // message.
    for (int m = 0; m < 5; ++m) {
        Bytes one = sysex_message(8);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    hpc.keys("0.1\r");
    key_after(150 * ms, 27); // during the pause after the first F7
    // The far buffer goes in the third argument, the near one in the second. 49 is the index of
    // the last of the 50 bytes.
    int16_t r = run_code([&] { return midi_out(mo_far, nullptr, bytes.data(), 49); });
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(screen_has("Aborted")) << hpc.screen();
    // Esc does not cut the output where it was pressed: bytes go out up to the next multiple of
    // twenty.
    EXPECT_EQ(heard(), Bytes(bytes.begin(), bytes.begin() + 20));
}

TEST_F(ToolsTest, ProgramChangeBytes) {
    // Channel 3 gives the status byte C2, as channels are keyed from 1 and sent from 0. Program 1
    // is sent as 00 with setup 4 and as 01 with setup 5. An empty list of sent bytes marks the
    // input as out of range, so 128 is refused with setup 5 and 0 with setup 4.
    struct Case {
        uint8_t setup;
        const char* keys;
        Bytes sent;
    } cases[] = {
        {4, "3\r1\r", {0xC2, 0x00}}, {5, "3\r1\r", {0xC2, 0x01}}, {4, "16\r128\r", {0xCF, 0x7F}},
        {5, "1\r0\r", {0xC0, 0x00}}, {5, "1\r128\r", {}},         {4, "1\r0\r", {}},
        {5, "17\r5\r", {}},          {5, "0\r5\r", {}},
    };
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setup) + " " + c.keys);
        peer.heard.clear();
        device_info[6] = c.setup;
        hpc.keys(c.keys);
        run_code([&] {
            pc::con_clrscr();
            prog_change(device_info);
            return 0;
        });
        EXPECT_EQ(heard(), c.sent);
        EXPECT_EQ(screen_has("Parameter out of range ---  re-enter"), c.sent.empty())
            << hpc.screen();
        EXPECT_TRUE(screen_has(c.setup < 5 ? "PROGRAM (1-128) =>" : "PROGRAM (0-127) =>"));
    }
}

TEST_F(ToolsTest, ProgramChangeEscSendsNothing) {
    listen();
    // The channel is accepted and Esc comes at the program prompt, so even a half finished entry
    // must send nothing.
    hpc.keys("3\r\x1b");
    run_code([&] {
        prog_change(device_info);
        return 0;
    });
    EXPECT_TRUE(heard().empty());
    EXPECT_FALSE(screen_has("Channel ="));
}

namespace {

struct TraceCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    Bytes in;
    std::vector<std::string> rows; // the rows after "Press any key to end trace."
};

// GoogleTest prints a parameter through this operator. It stands in the namespace of TraceCase
// because it is found by the type of its argument.
std::ostream& operator<<(std::ostream& os, const TraceCase& c) {
    return os << c.what;
}

// Some values are put together from two data bytes, the low seven bits first: song position 10 02
// is 16 + 2 * 128 = 272, and pitch bend 00 40 is 64 * 128 = 0x2000. Real-time messages are written
// without a line break, so the next message follows on the same row. A byte that never came reads
// as -1, shown as -1 in decimal and as FFFF in hex.
const TraceCase trace_cases[] = {
    {"RunningStatus",
     {0x90, 0x3C, 0x40, 0x3C, 0x00},
     {"Note on             channel=1  key=60  velocity=64",
      "Note on             channel=1  key=60  velocity=0"}},
    {"ChannelMessages",
     {0x80, 0x3C, 0x40, 0xA1, 0x3C, 0x22, 0xB2, 0x07, 0x64, 0xC3, 0x05, 0xD4, 0x33, 0xE5, 0x00,
      0x40},
     {"Note off            channel=1  key=60  velocity=64",
      "Key aftertouch      channel=2  key=60  pressure=34",
      "Control change      channel=3  controller=7   value=100",
      "Program change      channel=4  program=5", "Channel aftertouch  channel=5  pressure=51",
      "Pitch bend          channel=6  bend=0x2000"}},
    {"SystemCommon",
     {0xF1, 0x23, 0xF2, 0x10, 0x02, 0xF3, 0x04, 0xF4, 0xF6, 0xF9},
     {"MIDI time code      code=23", "Song position       beats=272", "Song select         song=4",
      "Undefined           status=F4", "Tune request"}},
    {"SysExOfTwentyDataBytes",
     sysex_message(20),
     {"System exclusive    00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
      "                    10 11 12 13 F7"}},
    {"RealTimeBetweenMessages",
     {0x90, 0x3C, 0x40, 0xF8, 0xFE, 0x80, 0x3C, 0x00},
     {"Note on             channel=1  key=60  velocity=64",
      "ClockActive SensingNote off            channel=1  key=60  velocity=0"}},
    {"DataBeforeAnyStatus", {0x3C, 0x40}, {"Note on             channel=0  key=60  velocity=64"}},
    {"SysExEndedByAStatusByte",
     {0xF0, 0x01, 0x02, 0x92, 0x3C, 0x40},
     {"System exclusive    01 02 92", "Note on             channel=3  key=60  velocity=64"}},
    {"SystemMessagesKeepTheRunningStatus",
     {0xB0, 0x07, 0x10, 0xF3, 0x02, 0x07, 0x20},
     {"Control change      channel=1  controller=7   value=16", "Song select         song=2",
      "Control change      channel=1  controller=7   value=32"}},
    {"AByteThatNeverCame", {0x90, 0x3C}, {"Note on             channel=1  key=60  velocity=-1"}},
    {"ADumpThatNeverEnded", {0xF0, 0x01}, {"System exclusive    01 FFFF"}},
};

// ToolsTest brings the wire, keys and screen, and the parameter interface brings GetParam().
class TraceTest : public ToolsTest, public ::testing::WithParamInterface<TraceCase> {};

} // namespace

TEST_P(TraceTest, Lines) {
    const TraceCase& c = GetParam();
    arrive_after(20 * ms, c.in);
    // 3000 ms is about 54 BIOS ticks at 18.2 a second. An earlier key would end the trace before
    // the missing byte had been given up.
    key_after(3000 * ms, ' '); // after any time-out of a missing byte (20 ticks)
    hpc.keys("x");
    run_code([] { return tk_itrace(); });
    // Fixes where the trace begins, so that row i of the case is looked for at screen row i + 2.
    ASSERT_EQ(hpc.row_trimmed(1), "Press any key to end trace.");
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(hpc.row_trimmed(int(i) + 2), c.rows[i]) << hpc.screen();
    EXPECT_TRUE(screen_has("Press any key to exit"));
    EXPECT_EQ(hpc.keys_left(), 0) << "two keys read at the end";
}

// The lambda names each case after its text, as in Trace/TraceTest.Lines/RunningStatus, instead of
// by its number.
INSTANTIATE_TEST_SUITE_P(Trace, TraceTest, ::testing::ValuesIn(trace_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ToolsTest, MidigetwWaitsTwiceTheReplyTimeOut) {
    int32_t start = 0, end = 0;
    int16_t r = run_code([&] {
        midi_io(1);
        start = pc::bios_ticks();
        int16_t got = midigetw();
        end = pc::bios_ticks();
        return got;
    });
    EXPECT_EQ(r, -1);
    EXPECT_GE(end - start, 2 * wait_setting);
    // Both readings are whole ticks, so the measured span may exceed the wait by a little. The
    // lower bound has no such allowance.
    EXPECT_LE(end - start, 2 * wait_setting + 2);
}

TEST_F(ToolsTest, MidigetwWithATimeOutOfZeroDoesNotPoll) {
    arrive_after(0, {0x42});
    int16_t r0 = 0, r1 = 0;
    run_code([&] {
        midi_io(1);
        midi_flush();
        // Gives the byte time to arrive before the first call, so the -1 means that it was not
        // looked for and not that it was late.
        advance_us(10 * ms);
        midi_wait = 0;
        r0 = midigetw();
        // The setting is shared by later reads. With it restored, the same byte is still there to
        // be fetched.
        midi_wait = wait_setting;
        r1 = midigetw();
        return 0;
    });
    EXPECT_EQ(r0, -1);
    EXPECT_EQ(r1, 0x42);
}

TEST_F(ToolsTest, MidigetwReportsAnOverrun) {
    int16_t r = run_code([&] {
        midi_io(1);
        mpudvr.receive_ring.RCA = 3000;
        return midigetw();
    });
    // An overrun has its own code, apart from the -1 of a time-out.
    EXPECT_EQ(r, -2);
}
