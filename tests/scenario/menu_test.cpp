// The main loop: MIDI off, the ends of the program, the checks of the
// actions, and NEW with the next pass applying what it changed.
#include "scenario/scenario.h"

#include "pc/console.h"
#include "pc/keyboard.h"

namespace {

using harness::HeadlessPc;
using scenario::bg;
using scenario::Scenario;

TEST_F(Scenario, MidiOffBlinksAndExpdKbdAnswersNoMidi) {
    midi_off();
    pc.keys(" \r5\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("All MIDI operations are disabled!"));
    EXPECT_TRUE(shown("Expander/Keyboard ID ==> 5"));
    EXPECT_TRUE(shown("No MIDI"));
    EXPECT_EQ(pc.row(20).substr(31, 13), "     MIDI OFF");
    EXPECT_TRUE(pc.attr(37, 20) & pc::attr_blink);
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
}

TEST_F(Scenario, IdOutsideWhatTheMessagesCarryIsAskedAgain) {
    midi_off();
    pc.keys(" \r300\r-128\r");
    pc.key(27);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("OUT OF RANGE -127 TO 255"), 1);
    EXPECT_FALSE(shown("No MIDI"));
}

TEST_F(Scenario, FailedOpenShowsTheDisabledPageAndTurnsMidiOff) {
    // No card answers at 300h, with or without the MIDI layer's own report.
    write_par({{13, 0x300}});
    pc.keys("    ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings(" **  All MIDI operations are disabled!"), 1);
    EXPECT_TRUE(shown(" **  Mode (Parameter 0) has been set to `0'!"));
    EXPECT_TRUE(shown("          Press Any Key to continue"));
    EXPECT_EQ(pc.row(20).substr(31, 13), "     MIDI OFF");
}

TEST_F(Scenario, QuitAsksAndOnlyYEnds) {
    midi_off();
    pc.keys(" qn");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("ARE YOU SURE [N/Y]"), 1);
    EXPECT_TRUE(pc.screen_has(" PC Memory "));

    restart();
    midi_off();
    pc.keys(" QY");
    EXPECT_EQ(run_tavro(), HeadlessPc::returned);
    EXPECT_EQ(pc.screen(), std::string(24, '\n'));
}

TEST_F(Scenario, CtrlBreakAsksAndOnlyYEnds) {
    midi_off();
    pc.keys(" ");
    pc.ctrl_break();
    pc.keys("n");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("  Abort program? [N/Y]"), 1);
    EXPECT_EQ(pc.row(1).substr(0, 22), "  TAVRO      NEW      ") << "the menu bar given back";
    EXPECT_TRUE(pc.screen_has(" PC Memory "));

    restart();
    midi_off();
    pc.keys(" ");
    pc.ctrl_break();
    pc.keys("y");
    EXPECT_EQ(run_tavro(), 1);
}

TEST_F(Scenario, ChecksOfTheListActionsWithNothingOpen) {
    struct Case {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {" SD", "Expander Not Open!"},   {" SM", "No Objects in Memory!"},
        {" CD", "Expander Not Open!"},   {" CM", "No Objects in Memory!"},
        {" MD", "Expander Not Open!"},   {" MM", "No Objects in Memory!"},
        {" P", "No Objects in Memory!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        midi_off();
        pc.keys(c.keys);
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_EQ(showings(c.message), 1);
    }
}

TEST_F(Scenario, AKeyOtherThanDOrMLeavesTheScreenStanding) {
    midi_off();
    pc.keys(" SX");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings(" [D] Device Objects"), 1);
    EXPECT_FALSE(shown("Expander Not Open!"));
}

TEST_F(Scenario, NewChangesARowWritesTavroParAndTheNextPassAppliesIt) {
    midi_off();
    // Row 1 (main background) to 3; the screen comes back at once on row 1;
    // Ctrl+F and Y write the file (Y again to the MIDI-off question); Esc.
    pc.keys(" n");
    pc.ext(pc::scan::down);
    pc.keys("3\r");
    pc.keys("\x06yy");
    pc.key(27);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    // The screen comes back after the entry, over the main screen painted again.
    EXPECT_EQ(showings("====== PARAMETER CHANGE ======"), 2);
    EXPECT_TRUE(shown("FILE WRITTEN !"));
    std::string par = pc.read_file("tavro.par");
    EXPECT_EQ(par.substr(0, 2), "0 ");
    size_t row1 = par.find("\r\n") + 2;
    EXPECT_EQ(par.substr(row1, 2), "3 ");
    EXPECT_NE(par.find("1__Main_screen_background_color", row1), std::string::npos);
    // The main screen is painted in the new background.
    EXPECT_EQ(bg(pc.attr(5, 14)), 3);
    EXPECT_EQ(bg(pc.attr(40, 22)), 3);
}

TEST_F(Scenario, NewReopensTheInterfaceOnlyForItsRows) {
    // MIDI off and no card at 300h: turning MIDI on is the one change that
    // makes the next pass try to open the interface.
    midi_off({{13, 0x300}});
    pc.keys(" n");
    pc.ext(pc::scan::down);
    pc.keys("3\r");         // row 1: no reopen
    pc.ext(pc::scan::down); // row 2
    pc.keys("5\r");         // row 2: no reopen
    pc.ext(pc::scan::up);
    pc.ext(pc::scan::up);
    pc.keys("1\r"); // row 0: reopen, which fails
    pc.keys("    ");
    pc.key(27);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings(" **  All MIDI operations are disabled!"), 1);
    EXPECT_EQ(pc.row(20).substr(31, 13), "     MIDI OFF");
}

} // namespace
