// The audition against the simulated instrument, with a tap on the wire that
// keeps every channel message the instrument heard and when: the messages of
// each play key and of the chord, the program change forms, the modifiers
// held before and during a note, the note length and Left Shift, the play
// table read once from tavrop.par, the program-list search of a program, the
// play-parameter screen and the Master Table's slot after each audition.
#include "device/panel_fixture.h"
#include "editor/audition.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "device/list_context.h"
#include "pc/console.h"
#include "pc/console_internal.h"
#include "pc/keyboard.h"
#include "shell/parscreen.h"
#include "shell/window.h"

namespace {

struct Heard {
    uint8_t b;
    uint64_t us;
};

// Hands every byte on to the instrument and keeps those outside SysEx.
class Tap : public pc::MidiPeer {
  public:
    sim::Instrument* inst = nullptr;
    std::vector<Heard> heard;

    void on_byte(uint8_t b, uint64_t us) override {
        if (b == 0xF0) in_sysex = true;
        if (!in_sysex) heard.push_back({b, us});
        if (b == 0xF7) in_sysex = false;
        inst->on_byte(b, us);
    }

  private:
    bool in_sysex = false;
};

// tavrop.par with the built-in rows and some changed, as the writer lays it out.
std::string play_par_file(const std::map<int, int32_t>& values) {
    std::string s;
    for (int row = 0; row < play_rows; ++row) {
        auto it = values.find(row);
        long v = it != values.end() ? long(it->second) : long(play_table[row].value);
        char line[96];
        std::snprintf(line, sizeof line, "%-11ld%s\r\n", v, play_table[row].text);
        s += line;
    }
    return s;
}

// The virtual clock jumps to its next event while the loop only reads the
// ticks and the shift state, so an end comes up to a tick late.
constexpr double tick_us = 1e6 / 18.2;

// The screens shown during a run: its pop-ups close before it returns.
struct Screens {
    std::vector<std::string> seen;
    std::vector<pc::Cell> last;
} screens;

void look_at_screen() {
    const pc::Cell* cells = pc::console_cells();
    size_t n = size_t(pc::screen_rows) * pc::screen_cols;
    if (screens.last.size() == n && std::memcmp(screens.last.data(), cells, n * sizeof *cells) == 0)
        return;
    screens.last.assign(cells, cells + n);
    std::string s;
    for (int r = 1; r <= pc::screen_rows; ++r)
        s += pc::con_row_text(r) + "\n";
    screens.seen.push_back(s);
}

constexpr int16_t f1 = play_key_f1, f3 = f1 + 2, f7 = f1 + 6, f8 = play_key_f8;
constexpr uint64_t ms = 1000;

class Audition : public PanelTest {
  protected:
    Tap tap;
    int16_t level = 1;
    list_context ctx{};
    uint8_t placeholder[2] = {0xFF, 0x00};
    uint8_t program_object[2] = {'P', 10};

    void SetUp() override {
        PanelTest::SetUp();
        window_reset();
        parscreen_reset();
        audition_reset();
        tap.inst = &inst;
        pc::wire_attach_peer(&tap);
        ctx.value = no_value;
        ctx.top_object = placeholder;
        hpc.write_file("tavrop.par", play_par_file({}));
        screens = Screens{};
        pc::add_service_hook(look_at_screen);
    }
    void TearDown() override {
        pc::remove_service_hook(look_at_screen);
        if (HasFailure())
            for (size_t i = screens.seen.size() > 4 ? screens.seen.size() - 4 : 0;
                 i < screens.seen.size(); ++i)
                std::fprintf(stderr, "---- screen %zu\n%s", i, screens.seen[i].c_str());
        PanelTest::TearDown();
    }
    bool shown(const std::string& text) const {
        for (const std::string& s : screens.seen)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    // The play table as if read already, with some rows changed.
    void set_play(const std::map<int, int32_t>& values) {
        audition.play_loaded = 1;
        for (const auto& [row, v] : values)
            play_table[row].value = v;
    }
    void play(int16_t key, int16_t program = 0, int16_t channel = 0) {
        tap.heard.clear();
        int how = run([&] {
            play_note(&level, param_table, key, &ctx, device_info, 69, device_id, program, channel);
        });
        EXPECT_EQ(how, harness::HeadlessPc::returned) << hpc.end_reason() << "\n" << hpc.screen();
        settle(); // the last bytes are still on the wire
    }
    Bytes sent() const {
        Bytes out;
        for (const Heard& h : tap.heard)
            out.push_back(h.b);
        return out;
    }
    // When the status byte at the index arrived.
    uint64_t at(size_t i) const { return tap.heard.at(i).us; }
    // The index of the first message that begins with these bytes, or -1.
    int find(const Bytes& start) const {
        Bytes s = sent();
        for (size_t i = 0; i + start.size() <= s.size(); ++i)
            if (std::equal(start.begin(), start.end(), s.begin() + long(i))) return int(i);
        return -1;
    }
    // Shift states scripted from a moment after now.
    void shift_after(uint64_t us, uint8_t state) { hpc.shift_at(pc::now_us() + us, state); }
};

// The program change of setup version 5 for program 1, channel 1.
const Bytes pc_1 = {0xC0, 100, 0xC0, 1};

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Audition, EachPlayKeySendsTheProgramChangeItsNotesAndTheirOffs) {
    struct Case {
        int16_t key;
        Bytes notes;
    } cases[] = {
        {f1, {60}},
        {f3, {62}},
        {f7, {66}},
        {f8, {67, 71, 74, 77}}, // the chord rows 60, 64, 67, 70, raised like F8's own note
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        set_play({{play_length, 0}});
        play(c.key);
        Bytes want = pc_1;
        for (uint8_t n : c.notes)
            want = cat(want, {0x90, n, 70});
        for (uint8_t n : c.notes)
            want = cat(want, {0x80, n, 0});
        EXPECT_EQ(sent(), want);
    }
}

TEST_F(Audition, TheChannelVelocityAndNotesComeFromThePlayTable) {
    set_play({{play_length, 0},
              {play_channel, 10},
              {play_velocity, 99},
              {play_f1_note, 40},
              {play_chord_1, 30},
              {play_chord_1 + 1, 31},
              {play_chord_1 + 2, 32},
              {play_chord_1 + 3, 33}});
    play(f3);
    EXPECT_EQ(sent(), (Bytes{0xC9, 100, 0xC9, 1, 0x99, 42, 99, 0x89, 42, 0}));
    play(f8);
    EXPECT_EQ(sent(),
              (Bytes{0xC9, 100, 0xC9, 1,  0x99, 37,   99, 0x99, 38,   99, 0x99, 39,   99, 0x99,
                     40,   99,  0x89, 37, 0,    0x89, 38, 0,    0x89, 39, 0,    0x89, 40, 0}));
}

TEST_F(Audition, ProgramChangeFormsBySetupVersion) {
    struct Case {
        uint8_t setup;
        int32_t program;
        Bytes change;
    } cases[] = {
        {5, 345, {0xC0, 103, 0xC0, 45}},
        {5, 0, {0xC0, 100, 0xC0, 0}},
        {5, 999, {0xC0, 109, 0xC0, 99}},
        {6, 100, {0xC0, 101, 0xC0, 0}},
        {4, 1, {0xC0, 0}},
        {3, 128, {0xC0, 127}},
        {4, 0, {0xC0, 0}},     // would be -1: kept within the data range
        {4, 200, {0xC0, 127}}, // would be 199
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.setup) << " " << c.program);
        device_info[6] = c.setup;
        set_play({{play_length, 0}, {play_program, c.program}});
        play(f1);
        EXPECT_EQ(sent(), cat(c.change, {0x90, 60, 70, 0x80, 60, 0}));
    }
}

TEST_F(Audition, DataBytesOutsideTheMidiRangeAreKeptWithinIt) {
    // The play table from a file is not checked against its limits.
    set_play({{play_length, 0}, {play_f1_note, 127}, {play_velocity, 300}, {play_channel, 17}});
    play(f7); // 127 + 6
    EXPECT_EQ(sent(), (Bytes{0xC0, 100, 0xC0, 1, 0x90, 127, 127, 0x80, 127, 0}));
    set_play({{play_channel, 0}, {play_velocity, -5}});
    play(f1);
    EXPECT_EQ(sent(), (Bytes{0xCF, 100, 0xCF, 1, 0x9F, 127, 0, 0x8F, 127, 0}));
}

TEST_F(Audition, ModifiersHeldAtTheStartGoFirstAndComeUpAfterTheNoteOffs) {
    set_play({{play_length, 0}});
    shift_after(0, pc::shift_ctrl | pc::shift_alt | pc::shift_right);
    play(f1);
    EXPECT_EQ(sent(), cat(cat(Bytes{0xB0, 1, 127, 0xB0, 2, 127, 0xE0, 0x7F, 0x7F}, pc_1),
                          {0x90, 60, 70, 0x80, 60, 0, 0xB0, 1, 0, 0xB0, 2, 0, 0xE0, 0, 0x40}));
}

TEST_F(Audition, RightShiftSendsAftertouchOrPitchBend) {
    struct Case {
        int32_t mode, on, off;
        Bytes down, up;
    } cases[] = {
        {1, 8191, 0, {0xE0, 0x7F, 0x7F}, {0xE0, 0x00, 0x40}},
        {1, -8192, -1, {0xE0, 0x00, 0x00}, {0xE0, 0x7F, 0x3F}},
        {1, 9000, -9000, {0xE0, 0x7F, 0x7F}, {0xE0, 0x00, 0x00}}, // from a file: the ends
        {0, 100, 0, {0xD0, 100}, {0xD0, 0}},
        {0, 8191, -3, {0xD0, 127}, {0xD0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.on << " " << c.off);
        set_play({{play_length, 0},
                  {play_rshift_mode, c.mode},
                  {play_rshift_on, c.on},
                  {play_rshift_off, c.off}});
        shift_after(0, pc::shift_right);
        play(f1);
        shift_after(0, 0);
        EXPECT_EQ(sent(), cat(cat(cat(c.down, pc_1), {0x90, 60, 70, 0x80, 60, 0}), c.up));
    }
}

TEST_F(Audition, ControllersTakeTheirNumbersAndValues) {
    set_play({{play_length, 0},
              {play_ctrl_number, 7},
              {play_ctrl_on, 100},
              {play_ctrl_off, 20},
              {play_alt_number, 64},
              {play_alt_on, 127},
              {play_alt_off, 0}});
    shift_after(0, pc::shift_ctrl | pc::shift_alt);
    play(f1);
    EXPECT_EQ(sent(), cat(cat(Bytes{0xB0, 7, 100, 0xB0, 64, 127}, pc_1),
                          {0x90, 60, 70, 0x80, 60, 0, 0xB0, 7, 20, 0xB0, 64, 0}));
}

TEST_F(Audition, CtrlPressedAndLetGoDuringTheNote) {
    set_play({{play_length, 100}}); // one second: 18 ticks
    uint64_t t0 = pc::now_us();
    shift_after(300 * ms, pc::shift_ctrl);
    shift_after(600 * ms, 0);
    play(f1);
    EXPECT_EQ(sent(), cat(pc_1, {0x90, 60, 70, 0xB0, 1, 127, 0xB0, 1, 0, 0x80, 60, 0}));
    int down = find({0xB0, 1, 127}), up = find({0xB0, 1, 0});
    EXPECT_NEAR(double(at(down) - t0), 300e3 + tick_us / 2, tick_us / 2);
    EXPECT_NEAR(double(at(up) - t0), 600e3 + tick_us / 2, tick_us / 2);
}

TEST_F(Audition, ModifierChangesGoRightShiftCtrlAltAndThoseStillDownComeUpAtTheEnd) {
    set_play({{play_length, 50}});
    shift_after(200 * ms, pc::shift_ctrl | pc::shift_alt | pc::shift_right);
    play(f1);
    EXPECT_EQ(sent(), cat(pc_1, {0x90, 60, 70, 0xE0, 0x7F, 0x7F, 0xB0, 1, 127, 0xB0, 2, 127,
                                 0x80, 60, 0,  0xB0, 1,    0,    0xB0, 2, 0,   0xE0, 0, 0x40}));
}

TEST_F(Audition, TheNoteLastsItsLengthInTicks) {
    struct Case {
        int32_t length;
        double min_us, max_us;
    } cases[] = {
        {0, 0, 5e3},          // the offs follow the ons at once
        {15, 50e3, 115e3},    // 2 ticks
        {100, 930e3, 1000e3}, // 18 ticks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        set_play({{play_length, c.length}});
        play(f1);
        double held = double(at(find({0x80})) - at(find({0x90})));
        EXPECT_GE(held, c.min_us);
        EXPECT_LE(held, c.max_us);
    }
}

TEST_F(Audition, LeftShiftHoldsTheNotePastItsLengthAndItsReleaseEndsIt) {
    set_play({{play_length, 0}});
    uint64_t t0 = pc::now_us();
    shift_after(0, pc::shift_left);
    shift_after(700 * ms, 0);
    play(f8);
    EXPECT_EQ(sent().size(), 4u + 4 * 3 + 4 * 3);
    double off = double(at(find({0x80})) - t0);
    EXPECT_GE(off, 700e3);
    EXPECT_LE(off, 700e3 + tick_us);

    // Pressed after the note began and let go long after its length.
    set_play({{play_length, 15}});
    t0 = pc::now_us();
    shift_after(30 * ms, pc::shift_left);
    shift_after(1500 * ms, 0);
    play(f1);
    off = double(at(find({0x80})) - t0);
    EXPECT_GE(off, 1500e3);
    EXPECT_LE(off, 1500e3 + tick_us);
}

TEST_F(Audition, EveryAuditionLeavesTheMasterTableCacheInvalidAndInputOff) {
    set_play({{play_length, 0}});
    common('w', slot_master_cache, 1);
    play(f1);
    EXPECT_EQ(common('r', slot_master_cache, 0), 0);
    EXPECT_EQ(midi_port.receive_on, 0);
    EXPECT_EQ(level, 1);
}

TEST_F(Audition, WithMidiOffNothingIsSentButThePlayTableIsRead) {
    hpc.write_file("tavrop.par", play_par_file({{play_f1_note, 50}}));
    param_table[par_mode].value = 0;
    common('w', slot_master_cache, 1);
    play(f1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(audition.play_loaded, 1);
    EXPECT_EQ(play_table[play_f1_note].value, 50);
    EXPECT_EQ(common('r', slot_master_cache, 0), 1);
}

TEST_F(Audition, ThePlayTableIsReadOnceOnFirstUse) {
    hpc.write_file("tavrop.par", play_par_file({{play_length, 0}, {play_f1_note, 50}}));
    play(f1);
    EXPECT_EQ(sent(), cat(pc_1, {0x90, 50, 70, 0x80, 50, 0}));
    EXPECT_EQ(level, 1);
    hpc.write_file("tavrop.par", play_par_file({{play_length, 0}, {play_f1_note, 40}}));
    play(f1);
    EXPECT_EQ(sent(), cat(pc_1, {0x90, 50, 70, 0x80, 50, 0}));
}

TEST_F(Audition, WithoutTavropParTheDefaultsPlayAfterAKey) {
    std::remove(hpc.host_path("tavrop.par").c_str());
    hpc.key(' ');
    play(f3);
    EXPECT_TRUE(shown("Wait,  Loading Play Parameters (tavrop.par)"));
    EXPECT_TRUE(shown("No Setup file ->  tavrop.par"));
    EXPECT_TRUE(shown("Defaults Will Be Used!! [Any Key]"));
    EXPECT_EQ(audition.play_loaded, 1);
    EXPECT_EQ(find({0x90, 62, 70}), 4);
    EXPECT_EQ(level, 1);
}

TEST_F(Audition, ThePanelsChannelAndProgramBecomeThePlayParameters) {
    set_play({{play_length, 0}});
    play(f1, 12, 3);
    EXPECT_EQ(sent(), (Bytes{0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60, 0}));
    EXPECT_EQ(play_table[play_channel].value, 3);
    EXPECT_EQ(play_table[play_program].value, 12);
    EXPECT_EQ(ctx.play_resolved, 1);

    // Without a channel from the display: the play parameters as they stand.
    ctx.play_resolved = 0;
    play(f1, 40, 0);
    EXPECT_EQ(sent(), (Bytes{0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60, 0}));
    EXPECT_EQ(ctx.play_resolved, 1);
    // A channel no message can carry is not taken.
    play(f1, 40, 17);
    EXPECT_EQ(sent(), (Bytes{0xC2, 100, 0xC2, 12, 0x92, 60, 70, 0x82, 60, 0}));
    EXPECT_TRUE(received(sim::MsgKind::sync).empty()); // no program-list search
}

// ---- the program of an edited program object ----

TEST_F(Audition, AProgramPlaysUnderTheEntryNumberOfItsProgramList) {
    set_play({{play_length, 0}});
    ctx.top_object = program_object; // program 10: list 2, entry 100
    play(f1, 5, 5);                  // program and channel count only for the panel
    EXPECT_EQ(sent(), (Bytes{0xC0, 101, 0xC0, 0, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_EQ(play_table[play_program].value, 100);
    EXPECT_EQ(play_table[play_channel].value, 1);
    EXPECT_TRUE(shown("ID# 10  -> Play Channel 1 ->  Program 100"));
    EXPECT_EQ(ctx.play_resolved, 1);
    EXPECT_EQ(level, 1);

    // Settled for this object: the next press plays without a search.
    size_t syncs = received(sim::MsgKind::sync).size();
    play_table[play_program].value = 7;
    play(f1);
    EXPECT_EQ(sent(), (Bytes{0xC0, 100, 0xC0, 7, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_EQ(received(sim::MsgKind::sync).size(), syncs);
}

TEST_F(Audition, TheSearchStartsAtEntryZeroWithTheFirstListFetchedAfresh) {
    set_play({{play_length, 0}});
    play(f1); // nothing to search for the placeholder
    ctx.top_object = program_object;
    play(f1); // list 1 and list 2 fetched
    size_t fetched = requests_for(im_read_request, '^', 1);
    // The instrument's list 1 changes: the next search must see it.
    Bytes entries(100, 0);
    entries[0] = 7;
    put_list(1, entries);
    uint8_t other[2] = {'P', 7};
    ctx.top_object = other;
    ctx.play_resolved = 0;
    play(f1);
    EXPECT_EQ(play_table[play_program].value, 0);
    EXPECT_EQ(sent(), (Bytes{0xC0, 100, 0xC0, 0, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_GT(requests_for(im_read_request, '^', 1), fetched);
}

TEST_F(Audition, AProgramInNoListPlaysTheDefaultProgramAfterAKey) {
    set_play({{play_length, 0}, {play_program, 33}});
    uint8_t lost[2] = {'P', 99};
    ctx.top_object = lost;
    hpc.key(' ');
    play(f1);
    EXPECT_TRUE(shown("No Program List Contains ID# 99"));
    EXPECT_TRUE(shown("Will Play Default Program = 33"));
    EXPECT_EQ(sent(), (Bytes{0xC0, 100, 0xC0, 33, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_EQ(play_table[play_program].value, 33);
    EXPECT_EQ(hpc.keys_left(), 1); // only the far key that holds the script
}

TEST_F(Audition, AShortListEndsWhereItsEntriesEnd) {
    set_play({{play_length, 0}});
    put_list(2, {11, 12});   // entries 100 and 101 only
    put_list(3, {0, 0, 20}); // entry 202
    uint8_t prog[2] = {'P', 20};
    ctx.top_object = prog;
    play(f1);
    EXPECT_EQ(play_table[play_program].value, 202);
    EXPECT_EQ(sent(), (Bytes{0xC0, 102, 0xC0, 2, 0x90, 60, 70, 0x80, 60, 0}));
}

TEST_F(Audition, BelowSetupFiveTheMidiProgramListThatRxPMapNamesIsSearched) {
    device_info[6] = 4;
    set_play({{play_length, 0}});
    ctx.top_object = program_object; // index 5 of the MIDI program list: number 6
    play(f1);
    EXPECT_EQ(play_table[play_program].value, 6);
    EXPECT_EQ(sent(), (Bytes{0xC0, 5, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_TRUE(shown("ID# 10  -> Play Channel 1 ->  Program 6"));
}

TEST_F(Audition, BelowSetupFiveTheSearchFailsWithItsMessages) {
    device_info[6] = 4;
    struct Case {
        int rx_map;
        uint8_t id;
        std::vector<std::string> shown;
    } cases[] = {
        {0, 10, {"Can not Play,  RxPMap is OFF"}},
        {2, 10, {"Assigned Program List 2 Does Not Exist", "Will Play Default Program = 9"}},
        {1, 99, {"ID# 99 Not In Assigned Program List", "Will Play Default Program = 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx_map);
        master()[17] = uint8_t(c.rx_map);
        common('w', slot_master_cache, 0);
        set_play({{play_length, 0}, {play_program, 9}});
        uint8_t prog[2] = {'P', c.id};
        ctx.top_object = prog;
        ctx.play_resolved = 0;
        hpc.key(' ');
        play(f1);
        for (const std::string& s : c.shown)
            EXPECT_TRUE(shown(s)) << s << "\n" << hpc.screen();
        EXPECT_EQ(play_table[play_program].value, 9);
        EXPECT_EQ(sent(), (Bytes{0xC0, 8, 0x90, 60, 70, 0x80, 60, 0}));
        EXPECT_EQ(hpc.keys_left(), 1);
    }
}

TEST_F(Audition, ASearchThatFailsShowsBothMessagesAndPlaysTheDefaultProgram) {
    set_play({{play_length, 0}, {play_program, 4}});
    put_list(1, Bytes(300, 0)); // too big for the program-list buffer
    ctx.top_object = program_object;
    hpc.keys(" ");
    play(f1);
    EXPECT_TRUE(shown("Searchpl Get Obj Error"));
    EXPECT_TRUE(shown("Error in searchpl -21"));
    EXPECT_EQ(play_table[play_program].value, 4);
    EXPECT_EQ(sent(), (Bytes{0xC0, 100, 0xC0, 4, 0x90, 60, 70, 0x80, 60, 0}));
    EXPECT_EQ(hpc.keys_left(), 1);
    EXPECT_EQ(level, 1);
}

// ---- the play-parameter screen ----

TEST_F(Audition, ThePlayParameterScreenShowsThePlayTableInAPopUp) {
    hpc.keys("P");
    EXPECT_EQ(run([&] { new_play_par(&level, param_table, &ctx); }),
              harness::HeadlessPc::script_ended);
    EXPECT_EQ(hpc.row(15).substr(20, 35), "     ====== PARAMETER CHANGE ======");
    EXPECT_TRUE(screen_has(" Value    [Enter] => Change"));
    EXPECT_FALSE(screen_has("Change and Test"));
    EXPECT_TRUE(screen_has(" [Ctrl]+[F]       => Update Parameter File tavrop.par"));
    EXPECT_TRUE(screen_has("15" + std::string(11, ' ') + "Note Length w/o Lft Shft  (100=1.00s)"));
}

TEST_F(Audition, ThePlayParameterScreenChangesRowsAndSavesTavropPar) {
    hpc.write_file("tavrop.par", play_par_file({{play_velocity, 90}}));
    hpc.keys("P25\r"); // the note length
    hpc.key(6);        // Ctrl+F
    hpc.keys("y");
    hpc.key(27);
    EXPECT_EQ(run([&] { new_play_par(&level, param_table, &ctx); }), harness::HeadlessPc::returned)
        << hpc.end_reason() << "\n"
        << hpc.screen();
    EXPECT_EQ(audition.play_loaded, 1);
    EXPECT_EQ(play_table[play_velocity].value, 90); // read from the file first
    EXPECT_EQ(play_table[play_length].value, 25);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(hpc.read_file("tavrop.par"), play_par_file({}));
    EXPECT_FALSE(screen_has("PARAMETER CHANGE")); // the pop-up is closed
}

} // namespace
