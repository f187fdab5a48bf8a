// The front panel: one paced press and the SysX ID page's rules, back to
// Play mode, the SysEx ID change (also as the Master Table write asks for
// it), and the panel window with its buttons, its display reads, its status
// line and the audition keys of each edition.
#include "panel_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "device/list_context.h"
#include "pc/keyboard.h"
#include "pc/mpu401.h"
#include "device/device_edition.h"
#include "shell/window.h"

namespace {

// What the panel handed to the audition, and the screen at that moment.
struct PlayCall {
    // key is a scan code, 59 for F1 up to 66 for F8. A channel of 0 means that no channel and
    // program read from the display stand at that moment.
    int16_t level, key, device_id, program, channel;
    uint8_t top_object[2];
    uint8_t resolved;
    // The texts are copies taken during the call, because the panel goes on afterwards and the
    // screen changes before a test can look.
    std::string first_row;
    std::string status; // the panel's status line
    std::string hint;   // its last row
};
// Global because the stubs are plain functions behind the pointers of device_edition and have no
// test object to write to; SetUp empties them for each test.
std::vector<PlayCall> play_calls;
std::vector<int16_t> new_play_levels;
bool play_overwrites_panel = false;

// The panel window's inner area starts at (9, 6) of the whole screen.
std::string panel_row(int inner_row) {
    // Inner row 1 is screen row 6, hence the 5. The result is the whole screen row, so the inner
    // area begins at index 8 of it.
    return pc::con_row_text(5 + inner_row);
}

void stub_play_note(int16_t* level, param_rec*, int16_t key, list_context* ctx, uint8_t*, int16_t,
                    int16_t device_id, int16_t program, int16_t channel) {
    // The first row and the status are cut out at the panel's left edge, 20 columns wide; the last
    // row is kept whole because the hint can stand in different columns.
    play_calls.push_back({*level,
                          key,
                          device_id,
                          program,
                          channel,
                          {ctx->top_object[0], ctx->top_object[1]},
                          ctx->play_resolved,
                          panel_row(1).substr(8, 20),
                          panel_row(3).substr(8, 20),
                          panel_row(17)});
    // Comes after the record is made, so the record still holds the panel that this wipes.
    if (play_overwrites_panel) pc::con_clrscr();
}

void stub_new_play_par(int16_t* level, param_rec*, list_context*) {
    // F9 ends up here; the level is kept to check that its pop-ups go one above the panel.
    new_play_levels.push_back(*level);
}

// An edition as far as the panel reads it.
device_edition panel_edition(const char* screen, bool play_keys) {
    // The braces zero what is not set below, so the remaining fields are null or 0 and not left to
    // chance.
    device_edition e{};
    e.panel_screen = screen;
    e.panel_play_keys = play_keys;
    e.play_note = play_keys ? stub_play_note : nullptr;
    e.new_play_par = play_keys ? stub_new_play_par : nullptr;
    return e;
}
// running_device_edition holds the address of one of these while a test runs, so they have to
// outlive the test object.
const device_edition with_audition = panel_edition("tavrop.scr", true);
const device_edition librarian = panel_edition("bristanp.scr", false);

std::string data_file(const char* name) {
    // Opened in binary so that the screen's bytes arrive unchanged; a file that cannot be opened
    // gives an empty string.
    std::ifstream in(std::string(TAVRO_SOURCE_DIR "/data/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrontPanel : public PanelTest {
  protected:
    char display[display_size] = {};
    AnsweringPeer peer; // in place of the instrument, when a test plugs it in

    void SetUp() override {
        PanelTest::SetUp();
        // The window state and the lists below are global and outlive a test object, so what the
        // last test left is cleared here.
        window_reset();
        // Both screens go on the simulated PC's disk because panel loads the one its edition
        // names.
        hpc.write_file("tavrop.scr", data_file("tavrop.scr"));
        hpc.write_file("bristanp.scr", data_file("bristanp.scr"));
        running_device_edition = &with_audition;
        play_calls.clear();
        new_play_levels.clear();
        play_overwrites_panel = false;
    }
    void TearDown() override {
        running_device_edition = nullptr;
        PanelTest::TearDown();
    }
    // The panel at window level 1, as FRONT opens it.
    int16_t open_panel() {
        // device_id goes in by address: buttons on the SysX ID page can move it, and the tests
        // read the result there.
        return run_code([&] {
            return panel(1, &device_id, 69, nullptr, 0, 32000, 0, device_info, param_table);
        });
    }
    // The navigation buttons are passed as negative codes and arrive without the sign: -btn_f is
    // 18 at the instrument. Which page is open is judged from the text in display, not by asking
    // the instrument.
    int16_t press(int16_t code, int16_t* id) {
        return run_code([&] { return push_button(id, code, display); });
    }
    void show(const char* text) { // a display buffer as get_display fills it
        // Zeroed first, so a longer text shown earlier leaves no tail behind the new one.
        std::memset(display, 0, sizeof display);
        std::strcpy(display + display_text_at, text);
    }
    // A change that worked returns the new ID; device_id itself stays as it was, since storing it
    // is left to the caller.
    int16_t change_id(int16_t to) {
        return run_code([&] { return ch_sys_exc(to, &device_id, device_info); });
    }
    // The ID is kept in three places: the instrument's settings, the Master Table in its store and
    // the host's device_id. Setting just one of them would leave the host and the instrument with
    // different IDs.
    void instrument_id(uint8_t id) {
        inst.settings.device_id = id;
        sim::store_follow_sysex_id(inst.store, id);
        device_id = id;
    }
};

// A far end that shows one display text and takes every press.
std::function<std::vector<Bytes>(const Bytes&)> display_answer(const std::string& text) {
    return display_reply(Bytes(text.begin(), text.end()));
}

// Play mode's text and the SysX ID page's, as the host keeps them (CR LF).
const char* const play_text = "PLAY    Ch01 000\r\nProgram 000     ";
// The 4 does not have to match: the tests use this text with other IDs, and the page is recognised
// all the same.
const char* const sysx_text = "MIDI MENU    27 \r\n     SysX ID  4 ";

// The way to the SysX ID page: P for Play mode, R twice for the EDIT and then the MIDI menu, and U
// once for each page up to it.
std::vector<int> walk(int ups) {
    std::vector<int> w = {16, 19, 19};
    w.insert(w.end(), size_t(ups), 21);
    return w;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// ---- push_button ----

TEST_F(FrontPanel, PressesAreMoreThanFourTicksApart) {
    show(play_text);
    int32_t first = 0;
    run_code([&] {
        push_button(&device_id, -btn_f, display);
        first = panel_state.last_press_time;
        // The second press is held until the tick count is five past the first; at 18.2 ticks a
        // second that is about 0.27 s.
        push_button(&device_id, -btn_u, display);
        return int16_t(0);
    });
    EXPECT_GE(panel_state.last_press_time - first, 5);
    settle();
    EXPECT_EQ(buttons(), (std::vector<int>{18, 21}));
    EXPECT_EQ(received(sim::MsgKind::button).at(0)->bytes,
              (Bytes{0xF0, 0x07, 0x00, 0x64, 0x01, 18, 0xF7}));
}

// A count that went back (midnight) does not hold the press.
TEST_F(FrontPanel, PressAfterMidnightGoesAtOnce) {
    show(play_text);
    // A time this far ahead is what a press before midnight leaves once the daily count starts
    // again. Waiting for the count to pass it would take almost 23 hours.
    panel_state.last_press_time = hpc.ticks() + 1'500'000;
    int32_t before = hpc.ticks();
    EXPECT_EQ(press(-btn_f, &device_id), 0);
    EXPECT_LE(hpc.ticks() - before, 1);
    // The stored time is replaced as well, so the next press is paced from the new count.
    EXPECT_LE(hpc.ticks() - panel_state.last_press_time, 1);
}

TEST_F(FrontPanel, SysxIdPageLetsOnlyNavigationThrough) {
    struct Case {
        int16_t code, id_before, id_after;
        bool sent; // else refused with its text
    } cases[] = {
        {-btn_y, 126, 126, true},   {-btn_y, 5, 6, true},     {-btn_n, 0, 0, true},
        {-btn_n, 5, 4, true},       {-btn_p, 5, 5, true},     {-btn_u, 5, 5, true},
        {-btn_ctrl_y, 5, 5, false}, {btn_enter, 5, 5, false}, {btn_store, 5, 5, false},
        {33, 5, 5, false},          {7, 5, 5, false},         {56, 5, 5, false},
    };
    // The text alone says SysX ID page here; the simulated panel is not moved there. The ID is
    // therefore counted by push_button itself: Y adds one up to 126, N takes one off down to 0. At
    // either end the press still goes out and the ID stays.
    show(sysx_text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pc::con_clrscr();
        pc::con_gotoxy(1, 5); // as under a label of the panel
        inst.log.clear();
        int16_t id = c.id_before;
        // The press is addressed with id, so the instrument has to have the same one to take it.
        inst.settings.device_id = uint8_t(id);
        int bells = hpc.bells();
        uint64_t t0 = hpc.now_us();
        // A refused button is no error for the caller: the result is 0, as for one that was sent.
        EXPECT_EQ(press(c.code, &id), 0);
        EXPECT_EQ(id, c.id_after);
        if (!c.sent) {
            // The refusal stood on the top line for its pause (the scenario
            // tests see it there) and is gone; nothing was written under the label.
            EXPECT_EQ(hpc.bells(), bells + 1);
            EXPECT_GE(hpc.now_us() - t0, 1000000u);
            EXPECT_FALSE(screen_has("Not Allowed")) << hpc.screen();
            EXPECT_FALSE(screen_has("0x1A")) << hpc.screen();
        }
        settle();
        EXPECT_EQ(buttons().size(), c.sent ? 1u : 0u);
    }
}

TEST_F(FrontPanel, OutsideTheSysxIdPageEveryButtonGoesAndYesMovesNothing) {
    show(play_text);
    for (int16_t code : {int16_t(-btn_y), int16_t(-btn_ctrl_y), btn_enter, int16_t(5)})
        EXPECT_EQ(press(code, &device_id), 0);
    // Y was among the presses, but the display text was Play mode's, so it does not count as a
    // step of the ID.
    EXPECT_EQ(device_id, 0);
    settle();
    EXPECT_EQ(buttons(), (std::vector<int>{24, 26, 27, 5}));
}

// Like every message, a press carries 7-bit bytes: an ID outside 0 to 127
// sends nothing.
TEST_F(FrontPanel, IdThatNoMessageCanCarrySendsNothing) {
    show(play_text);
    for (int16_t id : {int16_t(-1), int16_t(128), int16_t(300)}) {
        // push_button can write through the pointer, so it gets a copy that is compared with the
        // ID put in.
        int16_t copy = id;
        EXPECT_EQ(press(-btn_f, &copy), 0);
        EXPECT_EQ(copy, id);
    }
    settle();
    EXPECT_TRUE(buttons().empty());
    // The whole log is checked, not just the buttons: an ID cut to seven bits, 128 turned into 0,
    // would have got a message through.
    EXPECT_TRUE(inst.log.empty());
}

// The instrument's SysEx ID is byte 6 of its Master Table: once the SysX ID
// page moved it, the cached copy is gone, and the channels' write-back
// carries the ID the instrument has instead of asking to change it back.
TEST_F(FrontPanel, IdMovedOnTheSysxIdPageMakesTheCachedMasterTableStale) {
    int16_t out = 0;
    // Reading the map also fills the cached Master Table; slot 0 of common is 1 while that copy
    // counts as valid.
    EXPECT_EQ(run_code([&] { return unassign(0, 69, ua_rx_map, 0, device_info, &out); }), 1);
    ASSERT_EQ(common('r', 0, 0), 1);
    // This time the simulated panel is on the page too, so one press moves the instrument's own ID
    // and the host's device_id together.
    sysx_page();
    show(sysx_text);
    EXPECT_EQ(press(-btn_y, &device_id), 0);
    settle();
    EXPECT_EQ(device_id, 1);
    EXPECT_EQ(inst.settings.device_id, 1);
    // If the old copy still counted, the write-back below would carry ID 0 in byte 6 to an
    // instrument that now has 1.
    EXPECT_EQ(common('r', 0, 0), 0);

    sim::panel_reset(inst.panel);
    // A question about the ID would take the n, so finding it still in the queue shows that the
    // channel's question was the only one.
    hpc.keys("Yn"); // the channel's confirmation, and a spare key
    const int keys = hpc.keys_left();
    EXPECT_EQ(run_code([&] { return unassign(device_id, 69, ua_take_off, 10, device_info, &out); }),
              1)
        << hpc.screen();
    EXPECT_FALSE(screen_has("SysX ID Change with this operation!"));
    EXPECT_EQ(inst.settings.device_id, 1);
    EXPECT_EQ(master()[6], 1);
    // Channel 3 played program 10 through entry 100; with that program taken off, the channel is
    // on entry 104.
    EXPECT_EQ(entry(3), 104);
    EXPECT_EQ(hpc.keys_left(), keys - 1) << "the spare key is left";

    // A Y at the top of the range moves nothing and keeps the cache.
    common('w', 0, 1);
    sysx_page();
    int16_t top = 126;
    inst.settings.device_id = 126;
    EXPECT_EQ(press(-btn_y, &top), 0);
    EXPECT_EQ(top, 126);
    EXPECT_EQ(common('r', 0, 0), 1);
}

TEST_F(FrontPanel, EscWhileSendingLeavesThePressTimeAlone) {
    show(play_text);
    const int32_t before = hpc.ticks() - 100;
    // 100 ticks back is well past the pacing, so the press is not held and the Esc meets the
    // sending itself.
    panel_state.last_press_time = before;
    esc_after_us(0);
    EXPECT_EQ(press(-btn_f, &device_id), -1);
    // The time is stored for a press that went out; one that was cut must not delay the next.
    EXPECT_EQ(panel_state.last_press_time, before);
    settle();
    EXPECT_TRUE(buttons().empty()) << "the message was cut by its F7";
}

// ---- display_play ----

TEST_F(FrontPanel, PlayModeComesBackWithChannelAndProgram) {
    struct Case {
        const char* what;
        sim::PanelPage page;
        std::vector<int> presses;
        int16_t channel, program;
    } cases[] = {
        // F steps Play mode to channel 2, R opens the EDIT menu, P returns
        {"from Play mode", sim::PanelPage::play, {18, 19, 16}, 2, 45},
        {"from the SysX ID page", sim::PanelPage::midi_menu, {18, 19, 16}, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.log.clear();
        sim::panel_reset(inst.panel);
        // Indexed by the channel less one: channel 1 has program 7, channel 2 has 45. The two
        // cases end on different channels, so the programs tell them apart.
        inst.panel.program[0] = 7;
        inst.panel.program[1] = 45;
        // On this page F does not step Play mode's channel, so the second case comes back to
        // channel 1 with program 7.
        if (c.page != sim::PanelPage::play) sysx_page();
        // -9 is not expected in any case, so it would show that display_play left one of the two
        // unwritten.
        int16_t channel = -9, program = -9;
        EXPECT_EQ(
            run_code([&] { return display_play(0, &channel, &program, display, device_info); }), 0);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(buttons(), c.presses);
        EXPECT_TRUE(screen_has("Wait (Putting Expander in `PLAY' mode)"));
    }
}

TEST_F(FrontPanel, PlayModeRecognisedInBothForms) {
    struct Case {
        const char* text;
        int16_t channel, program;
        size_t presses;
    } cases[] = {
        {"PLAY    Ch05 123\nProgram", 5, 123, 2},
        {"Play Ch03    012\nxx", 3, 12, 2},
        {"MIDI MENU       \nParameter 02", 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        peer.heard.clear();
        peer.answer = display_answer(c.text);
        start("peer", &peer);
        hold_script();
        // A text that is not Play mode's ends in a request to the user, and the blank answers it.
        if (c.channel == 0) hpc.keys(" ");
        pc::con_clrscr();
        int16_t channel = -9, program = -9;
        EXPECT_EQ(
            run_code([&] { return display_play(0, &channel, &program, display, device_info); }), 0);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(program, c.program);
        settle();
        size_t presses = 0, reads = 0;
        // Byte 5 tells the messages apart: 0x7F asks for the display, other values are buttons.
        for (const Bytes& m : peer.heard)
            (m[5] == 0x7F ? reads : presses)++;
        EXPECT_EQ(presses, c.presses) << "F, R, then P once, twice, once";
        // The far end repeats one text whatever is pressed. With a Play text the first read, after
        // F and R, is enough: two presses, one read. With the menu text F, R and four times P make
        // six presses, and three reads find no Play mode.
        EXPECT_EQ(reads, c.presses == 2 ? 1u : 3u);
        EXPECT_EQ(screen_has("Put Display in `Play' mode"), c.channel == 0) << hpc.screen();
    }
}

TEST_F(FrontPanel, AbortedDisplayReadGivesUp) {
    start("peer", &peer); // it answers nothing
    hold_script();
    // The peer is silent, so the read is still waiting when the Esc comes at 1.5 s. The two blanks
    // then answer the abort message and the request to set Play mode by hand.
    hpc.key_at(pc::now_us() + 1'500'000, 27); // while the first display read waits
    hpc.keys("  ");
    int16_t channel = -9, program = -9;
    EXPECT_EQ(run_code([&] { return display_play(0, &channel, &program, display, device_info); }),
              0);
    EXPECT_TRUE(screen_has("Get display Aborted - Any key to continue")) << hpc.screen();
    EXPECT_TRUE(screen_has("Put Display in `Play' mode"));
    // Both are set to 0 and not left at -9. As the result is 0 here too, a channel of 0 is how the
    // caller sees that Play mode was not found.
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(program, 0);
}

// ---- ch_sys_exc ----

TEST_F(FrontPanel, SysexIdChangePressesYesOrNoOncePerStep) {
    struct Case {
        uint8_t from;
        int16_t to;
        std::vector<int> steps;
    } cases[] = {
        {5, 3, {25, 25}}, {5, 5, {}}, {0, 2, {24, 24}}, {120, 126, {24, 24, 24, 24, 24, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        inst.log.clear();
        sim::panel_reset(inst.panel);
        instrument_id(c.from);
        hpc.keys("y");
        EXPECT_EQ(change_id(c.to), c.to) << hpc.screen();
        settle();
        // display_play's F, R and P come first, then the walk, one press for each step and P to
        // leave. 5 to 3 is N twice, 120 to 126 is Y six times; 5 to 5 walks there and back without
        // a step.
        EXPECT_EQ(buttons(), joined({{18, 19, 16}, walk(27), c.steps, {16}}));
        EXPECT_EQ(inst.settings.device_id, c.to);
        EXPECT_EQ(device_id, c.from) << "the caller stores the new ID";
        // The waiting text depends on the number of steps: six give the first one, two or none the
        // second.
        EXPECT_TRUE(
            screen_has(c.steps.size() >= 5 ? "Wait for SysX to update" : "Continue waiting"));
    }
}

TEST_F(FrontPanel, WalkToTheSysxIdPageByEngineVersion) {
    for (uint8_t engine : {4, 5, 6}) {
        SCOPED_TRACE(int(engine));
        inst.log.clear();
        // The engine is set on both sides: settings.engine decides which page the simulated panel
        // has for the ID, device_info[4] how many times the host presses U. If they disagree, the
        // walk ends on the wrong page.
        inst.settings.engine[0] = engine;
        sim::panel_reset(inst.panel);
        device_info[4] = engine;
        hpc.keys("Y");
        EXPECT_EQ(change_id(1), 1) << hpc.screen();
        settle();
        EXPECT_EQ(buttons(), joined({{18, 19, 16}, walk(engine >= 5 ? 27 : 8), {24, 16}}));
        // After the change the instrument has ID 1 while device_id is still 0; both go back to 0
        // for the next engine.
        instrument_id(0);
    }
}

TEST_F(FrontPanel, SysexIdChangeRefusedOrFailed) {
    struct Case {
        const char* what;
        int16_t to;
        uint8_t engine_told;
        const char* keys;
        int16_t result;
        const char* shown;
    } cases[] = {
        {"declined", 9, 5, "n", sysex_change_declined, "Is SysX Change ok ([N/Y] ?"},
        {"declined by Esc", 9, 5, "\x1b", sysex_change_declined, "Current SysX = 0"},
        {"no SysX ID page", 9, 4, " ", sysex_change_failed, "Display Wrong for new SysX ID!"},
        {"an ID the page cannot reach", 127, 5, "", sysex_change_failed, "out of range"},
        {"a negative ID", -1, 5, "", sysex_change_failed, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.log.clear();
        sim::panel_reset(inst.panel);
        pc::con_clrscr();
        // In the third row the host is told engine 4 while the instrument has 5. Eight presses of
        // U instead of 27 end on another page, which is noticed from the display before an ID is
        // changed.
        device_info[4] = c.engine_told;
        hpc.keys(c.keys);
        EXPECT_EQ(change_id(c.to), c.result);
        EXPECT_TRUE(screen_has(c.shown)) << hpc.screen();
        EXPECT_EQ(inst.settings.device_id, 0);
        settle();
        if (c.result == sysex_change_declined) {
            EXPECT_EQ(buttons().back(), 16) << "back to Play";
        }
        // The page goes from 0 to 126, so 127 and -1 are turned down before the first press.
        if (c.to > 126 || c.to < 0) {
            EXPECT_TRUE(buttons().empty());
        }
        // The count is 1 for the rows that queue no key as well, so a row with a key has used it
        // up.
        EXPECT_EQ(hpc.keys_left(), 1);
    }
}

TEST_F(FrontPanel, EscDuringTheWalkEndsTheChange) {
    esc_after_us(3'000'000); // some presses into the walk
    EXPECT_EQ(change_id(4), sysex_change_failed);
    settle();
    // A full walk would be 33 presses before the first step. At five ticks or more for each, three
    // seconds have room for about eleven.
    EXPECT_LT(buttons().size(), size_t(3 + 3 + 27));
    EXPECT_EQ(inst.settings.device_id, 0);
}

// ---- the Master Table's SysEx ID, through put_ob ----

TEST_F(FrontPanel, MasterTableWithAnotherSysexIdDeclined) {
    Bytes mt = image(66, 16);
    // Byte 6 wants ID 3 while the instrument has 0, which is what makes put_ob ask. The 99 below
    // is a mark in the caller's buffer that has to survive the refusal.
    mt[6] = 3;
    mt[1] = 99;
    hpc.keys("N");
    int16_t r = run_code(
        [&] { return put_ob(&device_id, 69, mt.data(), int16_t(mt.size()), 66, 16, device_info); });
    EXPECT_EQ(r, put_declined);
    EXPECT_TRUE(screen_has("No Action Taken")) << hpc.screen();
    EXPECT_EQ(transfers(), 0u) << "nothing written";
    EXPECT_EQ(image(66, 16)[6], 0);
    EXPECT_EQ(mt[1], 99) << "data byte 1 as it was";
    EXPECT_EQ(device_id, 0);
    EXPECT_EQ(inst.settings.device_id, 0);
}

TEST_F(FrontPanel, MasterTableWithAnotherSysexIdWrittenAfterTheChange) {
    Bytes mt = image(66, 16);
    mt[6] = 3;
    // A second difference, so the comparison below proves that the table was written and not just
    // that the ID moved.
    mt[40] = 0x33;
    // Marks the cached copy as valid, to see that the write drops it.
    common('w', 0, 1);
    hpc.keys("Y");
    int16_t r = run_code(
        [&] { return put_ob(&device_id, 69, mt.data(), int16_t(mt.size()), 66, 16, device_info); });
    EXPECT_EQ(r, 0) << hpc.screen();
    // ch_sys_exc does not store the new ID, so put_ob has to do it before it addresses the write.
    EXPECT_EQ(device_id, 3);
    EXPECT_EQ(inst.settings.device_id, 3);
    EXPECT_EQ(image(66, 16), mt);
    EXPECT_EQ(received(sim::MsgKind::sync).back()->bytes[2], 3) << "the write went to ID 3";
    EXPECT_EQ(common('r', 0, 0), 0);
}

// The instrument took the new ID but the press back to Play mode could not
// go out: the program goes on under the ID the instrument now answers to.
TEST_F(FrontPanel, MasterTableChangeWithoutTheWayBackKeepsTheNewId) {
    // Static because the hook is a plain function; a member of a local class can use the static
    // locals around it but not the ordinary ones.
    static sim::Instrument* watched;
    static bool blocked;
    struct Block {
        static void on_change() {
            // Acts once, at the moment the instrument has ID 3. The interface then reports busy,
            // so the P back to Play mode cannot go out, and an Esc 0.1 s later ends the wait for
            // it.
            if (blocked || watched->settings.device_id != 3) return;
            blocked = true;
            pc::mpu401_faults().busy = true;
            pc::script_key_at(pc::now_us() + 100000, 27);
        }
    };
    watched = &inst;
    blocked = false;
    Bytes mt = image(66, 16);
    mt[6] = 3;
    hpc.keys("Y");
    pc::add_service_hook(Block::on_change);
    int16_t r = run_code(
        [&] { return put_ob(&device_id, 69, mt.data(), int16_t(mt.size()), 66, 16, device_info); });
    pc::remove_service_hook(Block::on_change);
    // The fault is global state and would hold up the tests that follow.
    pc::mpu401_faults().busy = false;
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(screen_has("ch_sys_exc Abort, returned -178")) << hpc.screen();
    EXPECT_EQ(inst.settings.device_id, 3);
    // The call failed, yet the ID has moved: messages to 0 would no longer reach the instrument.
    EXPECT_EQ(device_id, 3);
}

// ---- the panel window ----

TEST_F(FrontPanel, AuditionGetsTheChannelAndProgramTheDisplayShows) {
    inst.panel.program[0] = 12;
    // F1 plays with channel 1 and program 12 from the display. R leads to a menu without a
    // channel, F9 clears what was read before, so F2 plays without values, and P brings Play mode
    // back in time for F3.
    hpc.ext(pc::scan::f1);
    hpc.keys("R"); // the EDIT menu: nothing to read, the values stand
    hpc.ext(pc::scan::f9);
    hpc.ext(pc::scan::f2);
    hpc.keys("P");
    hpc.ext(pc::scan::f3);
    hpc.keys("Q");
    EXPECT_EQ(open_panel(), 0);
    ASSERT_EQ(play_calls.size(), 3u) << hpc.screen();
    EXPECT_EQ(play_calls[0].key, 59);
    EXPECT_EQ(play_calls[0].channel, 1);
    EXPECT_EQ(play_calls[0].program, 12);
    // The status field is 20 columns wide, so the blanks at its end belong to the comparison.
    EXPECT_EQ(play_calls[0].status, "Play Ch  1 Prg  12  ");
    EXPECT_EQ(play_calls[0].level, 2) << "pop-ups one above the panel";
    EXPECT_EQ(play_calls[0].top_object[0], 0xFF);
    EXPECT_EQ(play_calls[0].top_object[1], 0x00);
    EXPECT_EQ(play_calls[0].resolved, 0);
    EXPECT_EQ(new_play_levels, (std::vector<int16_t>{2}));
    // after F9 the parsed values are gone until Play mode is read again
    EXPECT_EQ(play_calls[1].channel, 0);
    EXPECT_EQ(play_calls[1].status, "Play [Current Parms]");
    EXPECT_EQ(play_calls[2].channel, 1);
    EXPECT_EQ(play_calls[2].key, 61);
    settle();
    EXPECT_EQ(buttons(), (std::vector<int>{19, 16})) << "the function keys send nothing";
}

TEST_F(FrontPanel, ModifiedFunctionKeysPlayTheirNoteAndF10NothingAtAll) {
    // Shift, Ctrl and Alt codes are brought back to the plain key: alt_f1 + 7 is F8, and 59 + 7 =
    // 66. A key of 0 marks the rows that must play nothing.
    struct Case {
        int scan;
        int16_t key;
    } cases[] = {{pc::scan::f3, 61},          {pc::scan::shift_f1 + 2, 61},
                 {pc::scan::ctrl_f1 + 2, 61}, {pc::scan::alt_f1 + 2, 61},
                 {pc::scan::alt_f1 + 7, 66},  {pc::scan::f10, 0},
                 {pc::scan::shift_f1 + 9, 0}, {pc::scan::pgdn, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        play_calls.clear();
        inst.log.clear();
        hpc.ext(c.scan);
        hpc.keys("Q");
        EXPECT_EQ(open_panel(), 0);
        ASSERT_EQ(play_calls.size(), c.key ? 1u : 0u);
        if (c.key) {
            EXPECT_EQ(play_calls[0].key, c.key);
        }
        settle();
        EXPECT_TRUE(buttons().empty());
    }
    EXPECT_TRUE(new_play_levels.empty());
}

TEST_F(FrontPanel, DisplayIsNotReadRightAfterAnAudition) {
    hpc.ext(pc::scan::f1);
    hpc.keys("~Q"); // a key of no button: the pass after reads again
    EXPECT_EQ(open_panel(), 0);
    // Three passes: a read before F1, none before the ~ and one before Q.
    EXPECT_EQ(display_reads(), 2u);
}

TEST_F(FrontPanel, ButtonsSendTheirCodes) {
    // The literal is split because a hex escape takes in the hex digits that follow it, and 5 is
    // one. Of the 14 keys the last, Esc, leaves the panel, which makes 13 presses.
    hpc.keys("FD\x15"
             "5ES!\\|;A\x06L\x1b");
    EXPECT_EQ(open_panel(), 0);
    settle();
    EXPECT_EQ(buttons(), (std::vector<int>{18, 22, 23, 5, 27, 28, 50, 62, 65, 71, 32, 20, 17}));
    EXPECT_EQ(display_reads(), 14u) << "before every choice";
}

TEST_F(FrontPanel, ProgramButtonsMakeTheCachedMasterTableStale) {
    struct Case {
        const char* key;
        int16_t slot;
    } cases[] = {{"D", 0}, {"U", 0}, {"\x15", 0}, {"F", 1}, {"L", 1}, {"\x06", 1}, {"Y", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Set again for each key, so a 0 afterwards comes from the key of this row.
        common('w', 0, 1);
        hpc.keys(c.key);
        hpc.keys("Q");
        EXPECT_EQ(open_panel(), 0);
        // D, U and Ctrl-U drop the copy, the others keep it. Y keeps it because the panel is in
        // Play mode here; on the SysX ID page it would move the ID and drop the copy.
        EXPECT_EQ(common('r', 0, 0), c.slot);
    }
}

TEST_F(FrontPanel, SysxIdPageInThePanelMovesTheDeviceId) {
    sysx_page();
    // Y, Y and N take the ID from 0 over 1 and 2 back to 1. Ctrl-Y and E are refused on this page
    // and so are missing from the buttons below. The literal is split because E is a hex digit.
    hpc.keys("YYN\x19"
             "EQ");
    EXPECT_EQ(open_panel(), 0);
    settle();
    EXPECT_EQ(buttons(), (std::vector<int>{24, 24, 25}));
    EXPECT_EQ(inst.settings.device_id, 1);
    EXPECT_EQ(device_id, 1) << "the copy goes back to the caller";
}

TEST_F(FrontPanel, MidiOffOnlyQLeaves) {
    // A mode of 0 turns MIDI off. The Esc is queued first, so the auditions recorded after it
    // prove that the panel stayed open.
    param_table[par_mode].value = 0;
    hpc.keys("\x1b");
    hpc.ext(pc::scan::f1);
    hpc.keys("F");
    hpc.ext(pc::scan::f9);
    hpc.ext(pc::scan::f2);
    hpc.keys("Q");
    EXPECT_EQ(open_panel(), 0);
    ASSERT_EQ(play_calls.size(), 2u);
    EXPECT_EQ(play_calls[0].first_row.substr(0, 13), "Midi Disabled") << "Esc does not leave";
    EXPECT_EQ(play_calls[0].status, "Play [Current Parms]");
    EXPECT_EQ(play_calls[1].first_row.substr(0, 13), "Midi Disabled");
    EXPECT_EQ(new_play_levels.size(), 1u);
    EXPECT_TRUE(inst.log.empty()) << "no display reads and no presses";
}

// An audition that writes over the panel makes the next pass draw it again,
// with the hint one column further left.
TEST_F(FrontPanel, PanelDrawnAgainAfterItWasOverwritten) {
    // The stub clears the screen inside the call, so the next pass finds its panel gone.
    play_overwrites_panel = true;
    hpc.ext(pc::scan::f1);
    hpc.ext(pc::scan::f1);
    hpc.keys("Q");
    EXPECT_EQ(open_panel(), 0);
    ASSERT_EQ(play_calls.size(), 2u);
    const std::string hint = "To Play, Press [F1] - [F8] .. New Play Parms = [F9]";
    EXPECT_EQ(play_calls[0].hint.substr(13, hint.size()), hint);
    EXPECT_EQ(play_calls[1].hint.substr(12, hint.size()), hint) << "drawn again before the second";
    // Channel and program come from the read before the first F1; drawing the panel again does not
    // lose them.
    EXPECT_EQ(play_calls[1].status, "Play Ch  1 Prg   0  ");
    EXPECT_EQ(display_reads(), 1u) << "the pass after an audition reads nothing";
}

TEST_F(FrontPanel, HintAndStatusOfEachEdition) {
    struct Case {
        const char* name;
        const device_edition* ed;
        bool play_keys;
    } cases[] = {{"TAVRO", &with_audition, true}, {"BRISTAN", &librarian, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        running_device_edition = c.ed;
        pc::script_clear(); // the run ends waiting in the panel
        // A key of no button makes one more pass, then the script is empty and run returns with
        // the panel still on the screen for the checks.
        hpc.keys("~");
        // With MIDI off nothing is read from the display, so the status line has no channel to
        // show.
        param_table[par_mode].value = 0;
        EXPECT_EQ(hpc.run([&] {
            panel(1, &device_id, 69, nullptr, 0, 32000, 0, device_info, param_table);
        }),
                  harness::HeadlessPc::script_ended);
        EXPECT_EQ(panel_row(17).substr(13, 51) ==
                      "To Play, Press [F1] - [F8] .. New Play Parms = [F9]",
                  c.play_keys)
            << hpc.screen();
        EXPECT_EQ(screen_has("Play [Current Parms]"), c.play_keys);
        EXPECT_TRUE(screen_has("Device ID 0"));
        EXPECT_TRUE(screen_has("PANEL BUTTONS"));
        // The run was cut off inside the panel, which had no chance to close its window.
        window_reset();
    }
}

TEST_F(FrontPanel, MissingScreenFileIsReported) {
    // SetUp put the file there. Without it the message waits for a key, and the empty script ends
    // the run at that point.
    std::remove(hpc.host_path("tavrop.scr").c_str());
    pc::script_clear();
    EXPECT_EQ(
        hpc.run([&] { panel(1, &device_id, 69, nullptr, 0, 32000, 0, device_info, param_table); }),
        harness::HeadlessPc::script_ended);
    EXPECT_TRUE(screen_has("Screen file tavrop.scr missing, Check active dir.")) << hpc.screen();
    EXPECT_TRUE(inst.log.empty());
}

TEST_F(FrontPanel, StatusLineFromEachFormOfTheDisplay) {
    // A channel takes two digits and a program three, so Ch2 000 and Ch01 00 give nothing. In the
    // short C form the number after the blanks is the program if a digit stands before them: Bank3
    // 045 passes, Piano  045 does not. In the Grand_Piano row the 123 comes from the second line.
    struct Case {
        const char* text;
        const char* status;
    } cases[] = {
        {"PLAY    Ch01 000\nProgram 000", "Play Ch  1 Prg   0  "},
        {"Multi Ch16 127\nx", "Play Ch 16 Prg 127  "},
        {"  C02 Bank3  045\nx", "Play Ch  2 Prg  45  "},
        {" C11 Grand_Piano\nPatch #:123 Vel", "Play Ch 11 Prg 123  "},
        {"  C02 Piano  045\nx", "Play [Current Parms]"}, // no digit before the blanks
        {"Ch2 000 C1\nx", "Play [Current Parms]"},
        {"Ch01 00\nx", "Play [Current Parms]"},
        {"EDIT MENU\nR = MIDI", "Play [Current Parms]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        peer.answer = display_answer(c.text);
        start("peer", &peer);
        hold_script();
        // SetUp runs once for the whole table, so the window and the records are cleared here for
        // each text.
        window_reset();
        play_calls.clear();
        // The audition is used for its record, which holds the status line as it stood before Q
        // closed the panel.
        hpc.ext(pc::scan::f1);
        hpc.keys("Q");
        EXPECT_EQ(open_panel(), 0);
        ASSERT_EQ(play_calls.size(), 1u);
        EXPECT_EQ(play_calls[0].status, c.status);
    }
}
