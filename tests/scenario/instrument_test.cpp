// EXPD/KBD and FRONT with MIDI on, the simulated instrument at the far end of
// the wire: the ID typed, what reaches the instrument, the state afterwards.
#include "scenario/scenario.h"

#include <algorithm>
#include <cstdio>

#include "editions/editions.h"
#include "pc/keyboard.h"
#include "pc/mpu401.h"
#include "app/main.h"
#include "shell/params.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

// Plays whole sessions of the program from queued keys and then checks three places: the final
// screen and the frames shown on the way, the shell's state, and the messages the simulated
// instrument logged. Settings and keys must be in place before the run, which takes them in order
// and ends as script_ended when the keys give out. A test with a second session starts it afresh
// and writes its settings again, so that counts and state belong to one session.
class Instrument : public Scenario {
  protected:
    // The count is returned signed, so that a test can subtract from it and compare without
    // unsigned arithmetic.
    int received(sim::MsgKind kind) const {
        return int(std::count_if(instrument.log.begin(), instrument.log.end(),
                                 [&](const sim::LoggedMessage& m) { return m.kind == kind; }));
    }
    // The default interface (MPU-401 at 330h) opens on the headless PC.
    void midi_on() { write_par({}); }
    // TAVRO run with the card's command log emptied first; the resets (FFh)
    // the card took, which every open and every close of the interface adds to.
    int card_resets() {
        // The log is emptied inside the body, just before the program starts, so that commands
        // from setting up or from an earlier session are not counted.
        run_body([] {
            pc::mpu401_clear_log();
            tavro_main(tavro_edition);
        });
        const auto& log = pc::mpu401_commands();
        return int(std::count(log.begin(), log.end(), 0xFF));
    }
};

TEST_F(Instrument, DefaultInterfaceOpensAndTheStatusNamesIt) {
    midi_on();
    pc.keys(" ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("All MIDI operations are disabled!"));
    EXPECT_EQ(pc.row(20).substr(31, 18), "  MPU401 MIDI ON  ");
}

// The first session opens NEW and leaves it with Esc, changing nothing. Its resets are the
// baseline that each case is measured against.
TEST_F(Instrument, OnlyTheInterfaceRowsOfNewReopenTheInterface) {
    midi_on();
    pc.keys(" n");
    pc.key(27);
    int at_start = card_resets();
    EXPECT_FALSE(pc::mpu401_thru_on());

    // One row changed on the parameter screen, then Esc (twice: a failed open
    // waits for a key on its page). Hexadecimal rows are typed in hex.
    struct Case {
        // Both the number of Down presses from the top row and the index into param_table.
        int row;
        const char* typed;
        int32_t stored;
        bool reopens;
    };
    // The case of row 13 presses Down 13 times and types 300, which is read as hex and stored as
    // 0x300, or 768. Row 15 is decimal: 2114 stays 2114.
    const Case cases[] = {
        {0, "2\r", 2, true},         {11, "1\r", 1, true},    {12, "4\r", 4, true},
        {13, "300\r", 0x300, true},  {14, "3\r", 3, true},    {15, "2114\r", 2114, true},
        {20, "240\r", 0x240, true},  {21, "5\r", 5, true},    {1, "3\r", 3, false},
        {2, "5\r", 5, false},        {10, "20\r", 20, false}, {16, "0\r", 0, false},
        {19, "1000\r", 1000, false}, {22, "20\r", 20, false}, {30, "1\r", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        restart();
        midi_on();
        pc.keys(" n");
        for (int i = 0; i < c.row; ++i)
            pc.ext(pc::scan::down);
        pc.keys(c.typed);
        pc.key(27);
        pc.key(27);
        int resets = card_resets();
        EXPECT_EQ(param_table[c.row].value, c.stored);
        EXPECT_EQ(resets > at_start, c.reopens);
        // Together with the line before, this pins a row that must not reopen the interface to
        // exactly the baseline. A reopening row only has to exceed it, as the number of extra
        // resets is not fixed here.
        EXPECT_GE(resets, at_start);
        // Row 11 is the one whose effect shows on the card: thru was off after the unchanged
        // session and must be on once 1 is stored.
        if (c.row == 11) {
            EXPECT_TRUE(pc::mpu401_thru_on());
        }
    }
}

TEST_F(Instrument, ExpdKbdOpensTheInstrumentListsItsObjectsAndClosesIt) {
    midi_on();
    // The space answers the banner, Enter takes EXPD/KBD under the cursor, and 0 with Enter is the
    // ID.
    pc.keys(" \r0\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Searching for type"));
    EXPECT_EQ(pc.row(2).substr(31, 8), " CLOSE  ");
    EXPECT_EQ(pc.row(3).substr(3, 24), "      DEVICE ID   0     ");
    EXPECT_EQ(pc.row(5).substr(0, 8), "*MT  16 ");
    // The display box shows the instrument's display; the RAM bar its RAM.
    EXPECT_EQ(pc.row(12).substr(31, 4), "PLAY");
    // The cast matters where char is signed: the byte B2h would read as -78 and never equal 178.
    EXPECT_EQ(uint8_t(pc.row(15)[31]), 0xB2);
    // The cursor went to SELECT.
    EXPECT_NE(pc.attr(39, 4), pc.attr(39, 6));

    restart();
    midi_on();
    pc.keys(" \r0\rey");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("ARE YOU SURE [N/Y]"), 1);
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_EQ(pc.row(3).substr(3, 24), std::string(24, ' '));
    EXPECT_EQ(pc.row(15).substr(31, 18), std::string(18, '-'));
    EXPECT_EQ(shell.device_id, -1);
    EXPECT_EQ(shell.dev_dir, nullptr);
    // The close clears the first entry but not the whole array, as the next check shows.
    EXPECT_EQ(shell.device_info[0], 0);
    EXPECT_EQ(shell.device_info[6], 5); // the setup version stays
}

TEST_F(Instrument, SelectedDeviceObjectsCopyIntoTheMemoryList) {
    midi_on();
    pc.keys(" \r0\r"); // open: the cursor goes to SELECT
    // Opening left the cursor on SELECT, so Enter alone starts it and d picks the device list.
    pc.keys("\rd");
    pc.ext(pc::scan::down);
    pc.ext(pc::scan::right); // the Program List
    pc.keys("\rcd");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings(" [D] ==> Dev to Mem"), 1);
    EXPECT_EQ(pc.row(5).substr(50, 8), " PL   1 ");
    EXPECT_EQ(pc.row(6).substr(50, 29), std::string(29, ' '));
    EXPECT_EQ(shell.memory_filled, 1);
    // The same 154 that the device list gives as the size of PL 1, the one object copied.
    EXPECT_EQ(shell.buffer_object_size, 154);
}

TEST_F(Instrument, TheSysxIdPageIsLeftForPlayModeOnTheRedraw) {
    midi_on();
    instrument.panel.page = sim::PanelPage::midi_menu;
    instrument.panel.midi_page = sim::panel_sysx_page(instrument.settings.engine[0]);
    pc.keys(" \r0\r ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    // Exactly one showing: the pass after the extra space finds Play mode and does not ask for it
    // again.
    EXPECT_EQ(showings("Wait (Putting Expander in `PLAY' mode)"), 1);
    EXPECT_EQ(instrument.panel.page, sim::PanelPage::play);
    // The next pass, after a key that keeps the screen, reads Play mode.
    EXPECT_EQ(pc.row(12).substr(31, 4), "PLAY");
}

TEST_F(Instrument, FrontConnectsForThePanelAndLeavesTheInstrumentClosed) {
    midi_on();
    pc.keys(" f0\rq");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("PANEL BUTTONS"));
    EXPECT_TRUE(shown("Device ID 0"));
    EXPECT_TRUE(shown("To Play, Press [F1] - [F8] .. New Play Parms = [F9]"));
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    // The ID typed for the panel is not kept: -1 stands for no open instrument.
    EXPECT_EQ(shell.device_id, -1);

    restart();
    midi_on();
    pc.keys(" f0\rq");
    EXPECT_EQ(run_bristan(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("PANEL BUTTONS"));
    EXPECT_FALSE(shown("To Play, Press"));
}

TEST_F(Instrument, AnIdAbove127ConnectsWithoutTheIdentityRequest) {
    // The handshake asks for the identity itself; only the connection's own
    // request is left out.
    midi_on();
    pc.keys(" \r0\r  ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    int with_request = received(sim::MsgKind::identity_request);

    restart();
    midi_on();
    pc.keys(" \r128\r  ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("ID Request Skipped"));
    // A usual connection makes three requests, so 128 leaves two.
    EXPECT_EQ(received(sim::MsgKind::identity_request), with_request - 1);
    // Shows that the lower count comes from a connection that did go ahead, not from one that gave
    // up early.
    EXPECT_GT(received(sim::MsgKind::sync), 0);
}

TEST_F(Instrument, TheTypedIdAddressesTheInstrumentLess128AboveIt) {
    struct Case {
        const char* typed;
        uint8_t instrument_id;
        bool opened;
        int16_t device_id; // afterwards
    };
    // 130 less 128 addresses ID 2, and 255 gives 127. In the last case 0 is typed while the
    // instrument has ID 2, so nothing opens and the shell's ID ends at -1.
    const Case cases[] = {
        {"2\r", 2, true, 2},
        {"130\r", 2, true, 2},
        {"255\r", 127, true, 127},
        {"0\r", 2, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fresh start is spelled out here because the instrument must begin with the case's
        // own ID, and its bank is stored under that same ID.
        sim::Settings s = sim::default_settings();
        s.device_id = c.instrument_id;
        pc.reset();
        instrument.reset(s);
        sim::store_default_bank(instrument.store, s.device_id);
        sim::attach_to_wire(instrument);
        midi_on();
        pc.keys(" \r");
        pc.keys(c.typed);
        pc.keys("  ");
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_EQ(shell.expander_state, c.opened ? 1 : 0);
        EXPECT_EQ(shell.device_id, c.device_id);
        if (c.opened) {
            char line[32];
            // Built from the ID after the subtraction, so typing 130 must show 2, padded to three
            // places.
            std::snprintf(line, sizeof line, "      DEVICE ID %3d     ", c.device_id);
            EXPECT_EQ(pc.row(3).substr(3, 24), line);
        }
    }
}

TEST_F(Instrument, ANegativeIdRunsTheLoopTestAndLeavesTheInstrumentClosed) {
    midi_on();
    pc.keys(" \r-5\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("LOOP TEST"));
    EXPECT_TRUE(shown("LOOP TEST FAILED -"));
    // No handshake was sent, so the negative number was not used as an address.
    EXPECT_EQ(received(sim::MsgKind::sync), 0);
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_EQ(pc.row(3).substr(3, 24), std::string(24, ' '));
}

TEST_F(Instrument, FrontAsksForTheIdOnlyWhileMidiIsOnAndTheInstrumentClosed) {
    midi_on();
    pc.keys(" f");
    // Esc leaves the question unanswered, hence no identity request below.
    pc.key(27);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("Expander/Keyboard ID ==> "), 1);
    EXPECT_EQ(received(sim::MsgKind::identity_request), 0);

    restart();
    midi_off();
    pc.keys(" f");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("Expander/Keyboard ID ==> "));
}

} // namespace
