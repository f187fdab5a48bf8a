// Hot-key menus: navigation along the neighbour links, hot keys, result
// codes, and the attributes writword paints with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "shell/script_keys.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "shell/menu.h"

namespace {

// movescrn gets this colour from the x field of the row after the last item. A hot key is thus
// expected as background times 16 plus 15, which is 0x1F on the blue window.
constexpr int hot_colour = 15;

// Four items in a square:  0 Open   1 Save
//                          2 list   3 ^F
menu_item menu[] = {
    {2, 2, " Open", 0, 2, 0, 1, 0},
    {12, 2, "Save", 1, 3, 0, 1, 1},
    {2, 4, "  list", 0, 2, 2, 3, 2},
    {12, 4,
     "\x06"
     "F",
     1, 3, 2, 3, 3},
    {hot_colour, 0, "", 0, 0, 0, 0, 0},
};
// The index of the last item, not the number of items; the row that carries the hot-key colour
// stands at last + 1.
constexpr int16_t last = 3;

constexpr int base_attr = (1 << 4) | 14;     // yellow on blue
// The inverse of 0x1E: text colour 14 modulo 8 is 6 and becomes the background, and background 1
// becomes the text, which gives 0x61.
constexpr int highlight_attr = (6 << 4) | 1; // the inverse: blue on brown

class MenuTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override {
        pc.reset();
        pc::con_window(1, 1, 80, 25);
        pc::con_textattr(base_attr);
        pc::con_clrscr();
    }

    void script(const std::vector<int>& keys) { keyscript::script(pc, keys); }

    // Queues the keys first and then runs movescrn as the program, since it reads them while
    // running. The start value -999 is not a result that any test expects.
    int16_t run_menu(int16_t cursor, const std::vector<int>& keys) {
        script(keys);
        int16_t rc = -999;
        pc.run([&] { rc = movescrn(menu, cursor, last); });
        return rc;
    }

    // The attribute of an item's first non-blank character.
    int label_attr(int item) {
        // Steps over leading blanks because the hot key is the first character that is not one. "
        // list" starts in column 2, so its attribute is read from column 4.
        const menu_item& m = menu[item];
        int x = m.x;
        for (const char* p = m.label; *p == ' '; p++)
            x++;
        return pc.attr(x, m.y);
    }
};

TEST_F(MenuTest, CursorMinusOnePaintsEveryItemAndReadsNoKey) {
    pc.keys("x");
    EXPECT_EQ(movescrn(menu, -1, last), 0);
    EXPECT_EQ(pc.keys_left(), 1);
    // The row string counts from 0 and the screen from 1, so substr(1, 15) covers columns 2 to 16:
    // " Open" from column 2, "Save" from column 12 and one blank after it.
    EXPECT_EQ(pc.row(2).substr(1, 15), " Open     Save ");
    EXPECT_EQ(pc.row(4).substr(1, 6), "  list");
    // The hot key in its colour, the rest in the window's attribute.
    EXPECT_EQ(pc.attr(2, 2), base_attr);
    EXPECT_EQ(pc.attr(3, 2), (1 << 4) | hot_colour);
    EXPECT_EQ(pc.attr(4, 2), base_attr);
    EXPECT_EQ(pc.attr(4, 4), (1 << 4) | hot_colour);
}

struct NavCase {
    const char* name;
    int16_t cursor;
    std::vector<int> keys;
    int16_t result;
};

class MenuNavTest : public MenuTest, public ::testing::WithParamInterface<NavCase> {};

// Results from 0 up are item indexes, -1 is a key that matches nothing, -2 is Esc and -3 is "?".
// Other extended keys give -(100 + scan code): Alt+X has scan code 45 and gives -145. No key may
// be left over.
TEST_P(MenuNavTest, KeysGiveTheirResult) {
    const NavCase& c = GetParam();
    EXPECT_EQ(run_menu(c.cursor, c.keys), c.result);
    EXPECT_EQ(pc.keys_left(), 0);
}

using pc::ext_key;
namespace sc = pc::scan;

// Hot keys and keypad plus return at once, while moves need Enter (13) to return the item reached.
// "DownRightUp" follows the links from 0 to 2, to 3 and to 1. Tab and Backspace move like Right
// and Left.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuNavTest,
    ::testing::Values(
        NavCase{"Enter", 1, {13}, 1}, NavCase{"Down", 0, {ext_key(sc::down), 13}, 2},
        NavCase{"Right", 0, {ext_key(sc::right), 13}, 1},
        NavCase{"DownRightUp", 0, {ext_key(sc::down), ext_key(sc::right), ext_key(sc::up), 13}, 1},
        NavCase{"LeftStaysOnSelf", 0, {ext_key(sc::left), 13}, 0},
        NavCase{"End", 0, {ext_key(sc::end), 13}, 3},
        NavCase{"PgDn", 1, {ext_key(sc::pgdn), 13}, 3},
        NavCase{"Home", 3, {ext_key(sc::home), 13}, 0},
        NavCase{"PgUp", 3, {ext_key(sc::pgup), 13}, 0}, NavCase{"Tab", 2, {9, 13}, 3},
        NavCase{"Backspace", 3, {8, 13}, 2},
        NavCase{"KeypadPlus", 2, {ext_key(sc::keypad_plus)}, 2}, NavCase{"Esc", 0, {27}, -2},
        NavCase{"Question", 0, {'?'}, -3},
        NavCase{"KeypadMinus", 0, {ext_key(sc::keypad_minus)}, -174},
        NavCase{"KeypadFive", 0, {ext_key(sc::center)}, -176},
        NavCase{"F1", 0, {ext_key(sc::f1)}, -159}, NavCase{"AltX", 0, {ext_key(45)}, -145},
        NavCase{"NoHotKey", 0, {'z'}, -1}, NavCase{"HotKeyUpper", 0, {'S'}, 1},
        NavCase{"HotKeyLower", 0, {'s'}, 1}, NavCase{"HotKeyAfterBlanks", 0, {'L'}, 2},
        NavCase{"ControlHotKey", 0, {6}, 3}, NavCase{"HotKeyOfCursorItem", 1, {'s'}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// All items are painted first, because the attributes of items the cursor has not visited are only
// known after that. The unmatched "z" then ends the menu with the cursor on item 2.
TEST_F(MenuTest, HighlightFollowsTheCursorAndStaysOnReturn) {
    movescrn(menu, -1, last);
    EXPECT_EQ(run_menu(0, {ext_key(sc::down), 'z'}), -1);
    // Item 2 highlighted (inverse, hot key in its colour on the inverse
    // background), item 0 painted normally again.
    EXPECT_EQ(pc.attr(3, 4), highlight_attr);
    EXPECT_EQ(label_attr(2), (6 << 4) | hot_colour);
    EXPECT_EQ(pc.attr(4, 2), base_attr);
    EXPECT_EQ(label_attr(0), (1 << 4) | hot_colour);
    EXPECT_EQ(pc::con_attr(), base_attr);
}

// The hot key returns without Enter, yet the highlight must already have moved from "Open" to
// "Save" by then.
TEST_F(MenuTest, HotKeyOfAnotherItemMovesTheHighlightThere) {
    movescrn(menu, -1, last);
    EXPECT_EQ(run_menu(0, {'s'}), 1);
    EXPECT_EQ(pc.attr(12, 2), (6 << 4) | hot_colour);
    EXPECT_EQ(pc.attr(13, 2), highlight_attr);
    EXPECT_EQ(pc.attr(3, 2), (1 << 4) | hot_colour);
}

TEST(FindLoc, FirstNonBlankCharacterWithoutRegardToCase) {
    // Two labels begin with E in different case and one of them has a leading blank, to test the
    // order of search. The all-blank and the empty label stand before them, so the search must get
    // past both.
    menu_item t[] = {
        {1, 1, "   ", 0, 0, 0, 0, 0},   {1, 1, "", 1, 1, 1, 1, 1},
        {1, 1, " edit", 2, 2, 2, 2, 2}, {1, 1, "Exit", 3, 3, 3, 3, 3},
        {1, 1, "quit", 4, 4, 4, 4, 4},  {0, 0, "", 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(find_loc('E', t, 4), 2); // duplicates: the lowest index
    EXPECT_EQ(find_loc('e', t, 4), 2);
    EXPECT_EQ(find_loc('Q', t, 4), 4);
    EXPECT_EQ(find_loc(' ', t, 4), -1); // blank labels never match
    EXPECT_EQ(find_loc('x', t, 4), -1);
    EXPECT_EQ(find_loc('Q', t, 3), -1); // beyond last is not looked at
}

struct PaintCase {
    int16_t mode;
    int attr;  // the current attribute
    int other; // expected for characters other than the hot key
    int hot;   // expected for the hot key
};

class WritwordTest : public MenuTest, public ::testing::WithParamInterface<PaintCase> {};

// The text starts with a blank, so column 5 is an ordinary character, column 6 holds the hot key G
// and column 7 is ordinary again. The current attribute must be put back afterwards.
TEST_P(WritwordTest, ModesPaintTheirAttributes) {
    const PaintCase& c = GetParam();
    pc::con_textattr(c.attr);
    writword(c.mode, " Go!", 5, 3);
    EXPECT_EQ(pc.row(3).substr(4, 4), " Go!");
    EXPECT_EQ(pc.attr(5, 3), c.other);
    EXPECT_EQ(pc.attr(6, 3), c.hot);
    EXPECT_EQ(pc.attr(7, 3), c.other);
    EXPECT_EQ(pc::con_attr(), c.attr);
}

// Mode 10 + c paints the hot key in colour c on the current background, and 50 + c does so on the
// inverse. With 0x9E, mode 14 gives 0x14: the hot key loses bit 7, which the other characters
// keep. Mode 4 is the inverse of mode 3 with bit 7 set, 0xE1 for 0x61.
INSTANTIATE_TEST_SUITE_P(
    Modes, WritwordTest,
    ::testing::Values(PaintCase{10 + 15, 0x1E, 0x1E, 0x1F}, PaintCase{10 + 4, 0x9E, 0x9E, 0x14},
                      PaintCase{50 + 15, 0x1E, 0x61, 0x6F}, PaintCase{0, 0x1E, 0x1E, 0x1E},
                      PaintCase{1, 0x1E, 0x07, 0x07}, PaintCase{2, 0x1E, 0x0F, 0x0F},
                      PaintCase{3, 0x1E, 0x61, 0x61}, PaintCase{4, 0x1E, 0xE1, 0xE1},
                      // Text equal to the background modulo 8: the inverse's
                      // text is the background plus one.
                      PaintCase{3, 0x3B, 0x34, 0x34}, PaintCase{50 + 2, 0x33, 0x34, 0x32}));

} // namespace
