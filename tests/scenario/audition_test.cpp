// FRONT's play keys in TAVRO: the audition plays on the channel and program
// that the instrument's display shows, reads tavrop.par on the first key, and
// F9 edits the play parameters inside the panel; BRISTAN's panel plays nothing.
#include "scenario/scenario.h"

#include "editions/editions.h"
#include "editor/audition.h"
#include "pc/keyboard.h"
#include "pc/wire.h"
#include "app/main.h"
#include "shell/params.h"
#include "shell/slots.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;
using Bytes = std::vector<uint8_t>;

// Hands every byte on to the instrument and keeps those outside SysEx.
class Tap : public pc::MidiPeer {
  public:
    // Not owned. It must be set before the tap is attached, since on_byte uses it without a check.
    sim::Instrument* inst = nullptr;
    Bytes heard;

    // The flag is raised before the test and lowered after it, so both F0 and F7 count as SysEx:
    // of F0 10 F7 C2 only C2 is kept. The instrument still gets all four bytes.
    void on_byte(uint8_t b, uint64_t us) override {
        if (b == 0xF0) in_sysex = true;
        if (!in_sysex) heard.push_back(b);
        if (b == 0xF7) in_sysex = false;
        inst->on_byte(b, us);
    }

  private:
    bool in_sysex = false;
};

class FrontAudition : public Scenario {
  protected:
    Tap tap;

    void SetUp() override {
        Scenario::SetUp();
        plug_in();
        write_par({}); // MIDI on
    }
    // The tap between the PC and the instrument, whose display shows
    // channel 3 playing program 12.
    void plug_in() {
        // The instrument is set before the tap goes on the wire. Tests that call restart() call
        // this again, which also empties what the previous case heard.
        tap.inst = &instrument;
        tap.heard.clear();
        pc::wire_attach_peer(&tap);
        instrument.panel.channel = 3;
        // Channels count from 1 on the display but from 0 in this array and in MIDI status bytes,
        // so channel 3 is index 2 here and 0xC2 or 0x92 in the expected bytes.
        instrument.panel.program[2] = 12;
    }
    void TearDown() override {
        // The tap is a member of the fixture, so the wire must let go of it before the fixture is
        // destroyed.
        pc::wire_attach_peer(nullptr);
        Scenario::TearDown();
    }
    int run_front(const edition& ed) {
        // The reset is part of the body, so each run starts with it, including the repeated runs
        // inside one test. The result is script_ended when the keys run out, or 1 after an abort.
        return run_body([&] {
            audition_reset();
            tavro_main(ed);
        });
    }
    // Writes a complete tavrop.par: the given row gets the value, the others keep what play_table
    // holds at the time of the call.
    void write_play_par(int row, int32_t value) {
        std::string s;
        for (int r = 0; r < play_rows; ++r) {
            char line[96];
            // The value is left-aligned in 11 columns with the row's text right behind it, so 70
            // is followed by nine spaces.
            std::snprintf(line, sizeof line, "%-11ld%s\r\n",
                          long(r == row ? value : play_table[r].value), play_table[r].text);
            s += line;
        }
        pc.write_file("tavrop.par", s);
    }
};

TEST_F(FrontAudition, F1PlaysTheDisplaysChannelAndProgramAfterTheFirstLoad) {
    pc.keys(" f0\r");
    pc.ext(pc::scan::f1);
    pc.key(' '); // no tavrop.par: the defaults, after a key
    pc.keys("q");
    EXPECT_EQ(run_front(tavro_edition), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Play Ch  3 Prg  12"));
    EXPECT_TRUE(shown("Wait,  Loading Play Parameters (tavrop.par)"));
    EXPECT_TRUE(shown("Defaults Will Be Used!! [Any Key]"));
    // Program 100 goes out ahead of the display's program 12, then note 60 at velocity 70 and its
    // note off, all on channel 3.
    EXPECT_EQ(tap.heard, (Bytes{0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60, 0}));
    // The display's channel and program are also written into the play table, not just used for
    // this note.
    EXPECT_EQ(play_table[play_channel].value, 3);
    EXPECT_EQ(play_table[play_program].value, 12);
    EXPECT_EQ(common('r', 0, 0), 0);
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(FrontAudition, CtrlF3PlaysTheNoteOfF3WithCtrlHeld) {
    write_play_par(play_f1_note, 50);
    pc.keys(" f0\r");
    pc.shift(pc::shift_ctrl);
    pc.ext(pc::scan::ctrl_f1 + 2);
    // Ctrl is released in the script too, so that the q after it arrives as a plain key.
    pc.shift(0);
    pc.keys("q");
    EXPECT_EQ(run_front(tavro_edition), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("Defaults Will Be Used!!"));
    // F3 lies two keys above F1, so its note is 50 + 2 = 52. Ctrl wraps the note in controller 1,
    // set to 127 before it and back to 0 after it.
    EXPECT_EQ(tap.heard,
              (Bytes{0xB2, 1, 127, 0xC2, 100, 0xC2, 12, 0x92, 52, 70, 0x82, 52, 0, 0xB2, 1, 0}));
}

TEST_F(FrontAudition, F9EditsThePlayParametersInsideThePanel) {
    write_play_par(play_velocity, 70);
    pc.keys(" f0\r");
    pc.ext(pc::scan::f9);
    // The typed value lands in the velocity row without any cursor key. The file says 70, so the
    // 99 in the table and in the notes can only come from this edit.
    pc.keys("99\r");
    pc.key(27);
    pc.ext(pc::scan::f8);
    pc.keys("q");
    EXPECT_EQ(run_front(tavro_edition), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("====== PARAMETER CHANGE ======"));
    EXPECT_TRUE(shown("[Ctrl]+[F]       => Update Parameter File tavrop.par"));
    EXPECT_EQ(play_table[play_velocity].value, 99);
    // F8 plays a chord: all four note ons come before the first note off.
    EXPECT_EQ(tap.heard,
              (Bytes{0xC2, 100, 0xC2, 12, 0x92, 67,   99, 0x92, 71,   99, 0x92, 74,   99, 0x92,
                     77,   99,  0x82, 67, 0,    0x82, 71, 0,    0x82, 74, 0,    0x82, 77, 0}));
}

// Counts the channel messages of one kind (the status byte's high nibble).
int count_of(const Bytes& heard, uint8_t kind) {
    int n = 0;
    // Data bytes are below 0x80, so with a status kind such as 0x90 they can't be counted by
    // mistake.
    for (uint8_t b : heard)
        n += (b & 0xF0) == kind;
    return n;
}

// A note of 100 seconds, with Ctrl-Break at a virtual time well inside it.
constexpr uint64_t break_us = 60'000'000;

TEST_F(FrontAudition, CtrlBreakAnsweredYDuringANoteEndsItsNotesAndControllersFirst) {
    struct Case {
        uint8_t shift;
        int key;
        int notes;
    };
    const Case cases[] = {{pc::shift_ctrl, pc::scan::ctrl_f1, 1}, {0, pc::scan::f8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        restart();
        plug_in();
        // The 9999 stands for 99.99 seconds, so the break at 60 seconds falls while the notes
        // still sound.
        write_play_par(play_length, 9999);
        pc.keys(" f0\r");
        pc.shift(c.shift);
        pc.ext(c.key);
        pc.break_at(break_us);
        pc.keys("y");
        EXPECT_EQ(run_front(tavro_edition), 1);
        EXPECT_TRUE(shown("  Abort program? [N/Y]"));
        EXPECT_EQ(count_of(tap.heard, 0x90), c.notes);
        // As many note offs as note ons: the abort leaves no note hanging, neither the single one
        // nor the four of the chord.
        EXPECT_EQ(count_of(tap.heard, 0x80), c.notes);
        if (c.shift) {
            EXPECT_EQ(tap.heard, (Bytes{0xB2, 1, 127, 0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60,
                                        0, 0xB2, 1, 0}));
        }
    }
}

TEST_F(FrontAudition, CtrlBreakAnsweredNLetsTheNoteEndAfterTheAnswerAndPutsTheScreenBack) {
    write_play_par(play_length, 9999);
    pc.keys(" f0\r");
    pc.ext(pc::scan::f1);
    pc.break_at(break_us);
    // The n answers the prompt and the q then leaves the panel, which shows that the keys work
    // again after the break.
    pc.keys("nq");
    EXPECT_EQ(run_front(tavro_edition), HeadlessPc::script_ended);
    EXPECT_EQ(showings("  Abort program? [N/Y]"), 1);
    EXPECT_EQ(tap.heard, (Bytes{0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60, 0}));
    const scenario::Frame* before = frame_beside("Abort program?", -1);
    const scenario::Frame* after = frame_beside("Abort program?", 1);
    ASSERT_TRUE(before && after);
    // The frames on either side of the prompt must have the same rows, so the prompt leaves no
    // trace on the screen.
    EXPECT_EQ(after->rows, before->rows) << dump();
}

TEST_F(FrontAudition, BristansPanelPlaysNothing) {
    pc.keys(" f0\r");
    pc.ext(pc::scan::f1);
    pc.ext(pc::scan::f9);
    pc.keys("q");
    EXPECT_EQ(run_front(bristan_edition), HeadlessPc::script_ended);
    // The tap keeps nothing of SysEx, so this rules out notes and program changes but not SysEx
    // traffic.
    EXPECT_TRUE(tap.heard.empty());
    EXPECT_FALSE(shown("PARAMETER CHANGE"));
}

} // namespace
