// FRONT from the main menu over the simulated instrument: the ID asked while
// the instrument is closed, the panel's display and status line, a button
// press, the SysX ID page moving the instrument's ID, and the main screen
// taking the instrument out of its SysX ID page.
#include "scenario/scenario.h"

#include <string>

#include "app/main.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "pc/clock.h"
#include "pc/console.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

const char* const play_hint = "To Play, Press [F1] - [F8] .. New Play Parms = [F9]";

class Front : public Scenario {
  protected:
    std::vector<int> buttons() const {
        std::vector<int> out;
        for (const auto& m : instrument.log)
            if (m.kind == sim::MsgKind::button) out.push_back(m.bytes[5]);
        return out;
    }
};

} // namespace

TEST_F(Front, ClosedInstrumentIsConnectedForThePanelOnly) {
    write_par({});
    pc.keys(" F0\rUQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Expander/Keyboard ID ==> "));
    EXPECT_TRUE(shown("PANEL BUTTONS"));
    EXPECT_TRUE(shown(play_hint));
    EXPECT_TRUE(shown("Play Ch  1 Prg   0"));
    EXPECT_TRUE(shown("Play Ch  1 Prg   1")) << "U raised channel 1's program";
    EXPECT_TRUE(shown("Device ID 0"));
    EXPECT_TRUE(shown("PLAY    Ch01 001")) << "the display text at the top of the panel";
    EXPECT_EQ(buttons(), (std::vector<int>{21}));
    EXPECT_EQ(instrument.panel.program[0], 1);
    EXPECT_EQ(shell.expander_state, 0);
    EXPECT_EQ(shell.device_id, -1);
    EXPECT_EQ(common('r', 3, 0), 0);
    EXPECT_FALSE(pc.screen_has("PANEL BUTTONS")) << "the main screen is back";
}

TEST_F(Front, EscAtTheIdQuestionOpensNoPanel) {
    write_par({});
    pc.keys(" F\x1b");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Expander/Keyboard ID ==> "));
    EXPECT_FALSE(shown("PANEL BUTTONS"));
    EXPECT_EQ(instrument.count(sim::MsgKind::identity_request), 0u);
}

// MIDI off: no ID is asked, the panel shows no display and only Q leaves.
TEST_F(Front, MidiOffGoesStraightToThePanel) {
    midi_off();
    pc.keys(" F\x1bQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("Expander/Keyboard ID ==> "));
    EXPECT_TRUE(shown("Midi Disabled"));
    EXPECT_TRUE(shown("Play [Current Parms]"));
    EXPECT_FALSE(pc.screen_has("PANEL BUTTONS"));
    EXPECT_TRUE(instrument.log.empty());
}

TEST_F(Front, LibrarianPanelHasNoAudition) {
    write_par({});
    pc.keys(" F0\r");
    pc.ext(0x3B); // F1: no play key here, and no button
    pc.keys("Q");
    EXPECT_EQ(run_bristan(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("PANEL BUTTONS"));
    EXPECT_TRUE(shown("no audition here"));
    EXPECT_TRUE(shown("Device ID 0"));
    EXPECT_FALSE(shown(play_hint));
    EXPECT_FALSE(shown("Play Ch"));
    EXPECT_TRUE(buttons().empty());
}

// With the instrument open the panel asks nothing; walking to the SysX ID
// page and pressing Y moves the instrument's ID and main's with it. Back on
// the main screen, the display box finds the SysX ID page and has the
// instrument put in Play mode.
TEST_F(Front, SysxIdPageMovesTheIdOfTheOpenInstrument) {
    write_par({});
    pc.keys(" E0\rFPRR" + std::string(27, 'U') + "YQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("Expander/Keyboard ID ==> "), 1) << "asked for EXPD/KBD only";
    EXPECT_TRUE(shown("SysX ID  0"));
    EXPECT_TRUE(shown("Device ID 1"));
    EXPECT_EQ(instrument.settings.device_id, 1);
    EXPECT_EQ(shell.device_id, 1);
    EXPECT_EQ(shell.expander_state, 1);
    EXPECT_TRUE(pc.screen_has("DEVICE ID   1"));
    EXPECT_TRUE(shown("Wait (Putting Expander in `PLAY' mode)"));
    EXPECT_EQ(instrument.panel.page, sim::PanelPage::play);
    std::vector<int> b = buttons();
    ASSERT_GE(b.size(), 3u + 27u + 1u + 3u);
    EXPECT_EQ(std::vector<int>(b.end() - 3, b.end()), (std::vector<int>{18, 19, 16}))
        << "display_play: F, R, then P";
}

// F1 plays on the channel and program the display shows, and they stay in
// the play parameters.
TEST_F(Front, F1PlaysOnTheChannelAndProgramOfTheDisplay) {
    write_par({});
    instrument.panel.channel = 3;
    instrument.panel.program[2] = 12;
    pc.keys(" F0\r");
    pc.ext(0x3B);
    pc.keys(" Q"); // the space for a missing tavrop.par, when it is read now
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Play Ch  3 Prg  12"));
    EXPECT_EQ(play_table[play_channel].value, 3);
    EXPECT_EQ(play_table[play_program].value, 12);
    EXPECT_EQ(common('r', 0, 0), 0) << "an audition leaves the Master Table cache stale";
    EXPECT_FALSE(pc.screen_has("PANEL BUTTONS")) << "Q left the panel";
}

// Caches left valid by an instrument opened earlier must not serve the one
// FRONT connects to.
TEST_F(Front, ConnectingForThePanelDropsTheCaches) {
    struct Stale {
        static void hook() {
            static bool done;
            if (done) return;
            for (int r = 1; r <= 25; ++r)
                if (pc::con_row_text(r).find("Expander/Keyboard ID ==> ") != std::string::npos) {
                    common('w', 0, 1);
                    common('w', 1, 1);
                    done = true;
                }
        }
    };
    write_par({});
    pc.keys(" F0\rQ");
    pc::add_service_hook(Stale::hook);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    pc::remove_service_hook(Stale::hook);
    EXPECT_EQ(common('r', 0, 0), 0);
    EXPECT_EQ(common('r', 1, 0), 0);
}

// On the SysX ID page a refusal (^Y with its "0x1A ", ENTER without) stands on
// the top line for its pause and is gone when the display text comes back;
// back on the main screen, the display box shows what display_play left,
// not the SysX ID page.
TEST_F(Front, RefusalsOnTheSysxIdPageLeaveNothingBehind) {
    write_par({});
    pc.keys(" E0\rFPRR" + std::string(27, 'U') + "\x19" + "EQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("0x1A Not Allowed for SysX ID"));
    EXPECT_EQ(showings("Not Allowed for SysX ID"), 2);
    const scenario::Frame* last = last_frame_with("PANEL BUTTONS");
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->has("Not Allowed")) << last->text();
    EXPECT_FALSE(last->has("0x1A")) << last->text();
    EXPECT_TRUE(last->has("SysX ID")) << "the display text is back";
    std::string box;
    for (int r = 11; r <= 14; r++)
        box += pc.row(r).substr(31, 18);
    EXPECT_EQ(box.find("SysX ID"), std::string::npos) << box;
    EXPECT_NE(box.find("PLAY"), std::string::npos) << box;
}

// With MIDI off only Q leaves the panel, and the drawing says so.
TEST_F(Front, TheDrawingTellsHowToLeave) {
    midi_off();
    pc.keys(" FQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    const scenario::Frame* panel = first_frame_with("PANEL BUTTONS");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->has("Esc or Q returns")) << panel->text();
    EXPECT_TRUE(panel->has("Q, or Esc with MIDI on, returns to the main screen"));
}
