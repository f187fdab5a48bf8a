// SELECT: arrows, pages and the Shift keys on a list in its window, the
// scrolling that keeps first_line current, and the walk over the selection.
#include "objects/lists.h"
#include "objects/select.h"
#include "pc/keyboard.h"
#include "shell/chain.h"
#include "shell/params.h"

using namespace objtest;

namespace {

class SelectTest : public ListTest {
  protected:
    chain_link* dev = nullptr;
    // Number of the entry in the window's top row, counted from 1. sel_obj starts on that entry
    // and writes the value back when the list scrolls.
    int16_t first_line = 1;

    void TearDown() override {
        free_dev_list(dev);
        ListTest::TearDown();
    }
    // Ids run from 1 and sizes from 101, so each row can be told apart on the screen. The name
    // hides objtest::entries inside this fixture.
    void entries(int n) {
        std::vector<DevEntry> v;
        for (int i = 1; i <= n; ++i)
            v.push_back({80, i, 100 + i, uint32_t(ram_marker), "E"});
        dev = dev_list(v);
    }
    // Text and selected colours are the same, so a selected line shows '+'.
    int16_t select(int16_t list = select_device_list) {
        int16_t r = 0;
        run([&] { r = sel_obj(dev, list, 1, 7, 7, &first_line); });
        return r;
    }
    // The positions of the selected entries.
    std::vector<int> selected() const {
        // Positions count from 0, so position 1 is the entry with id 2.
        std::vector<int> v;
        int i = 0;
        for (chain_link* l = dev; l; l = l->next, ++i)
            if (entry_of(l)->mark & mark_selected) v.push_back(i);
        return v;
    }
};

// Entry 4 of a three-entry list does not exist. The call must return before it reads a key or
// changes first_line.
TEST_F(SelectTest, AListThatEndsBeforeFirstLineReturnsAtOnce) {
    entries(3);
    first_line = 4;
    pc.keys("\r");
    EXPECT_EQ(select(), -1);
    EXPECT_EQ(pc.keys_left(), 1);
    EXPECT_EQ(first_line, 4);
}

TEST_F(SelectTest, RightSelectsLeftUnselectsAndMovesLeaveSelectionAlone) {
    entries(5);
    // Traced by position: select 0, go to 1 and select it, go to 2, back to 1 and 0, unselect 0.
    // F1 has no effect, which leaves 1 selected.
    for (int scan : {pc::scan::right, pc::scan::down, pc::scan::right, pc::scan::down, pc::scan::up,
                     pc::scan::up, pc::scan::left, pc::scan::f1})
        pc.ext(scan);
    pc.keys("\r");
    EXPECT_EQ(select(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_EQ(pc.row(5).substr(0, 15), "*Pr   1  101 E ");
    EXPECT_EQ(pc.row(6).substr(0, 15), "*Pr+  2  102 E ");
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(SelectTest, EscEndsLikeEnter) {
    entries(2);
    pc.ext(pc::scan::right);
    pc.key(27);
    // Queued behind Esc, so it must still be there after the call. The selection made before Esc
    // is kept.
    pc.ext(pc::scan::down);
    EXPECT_EQ(select(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{0}));
    EXPECT_EQ(pc.keys_left(), 1);
}

TEST_F(SelectTest, RightShiftAndPgDnSelectTheEntryAndTwentyBelow) {
    entries(30);
    pc.shift(pc::shift_right);
    pc.ext(pc::scan::pgdn);
    // The shift state is released before Enter, because a held Shift acts on the current entry
    // even without a movement key.
    pc.shift(0);
    pc.keys("\r");
    EXPECT_EQ(select(), 0);
    std::vector<int> want;
    for (int i = 0; i <= 20; ++i)
        want.push_back(i);
    EXPECT_EQ(selected(), want);
    // The window shows 21 entries on rows 5 to 25, so moving 20 down from the first ends exactly
    // on the last row.
    EXPECT_EQ(first_line, 1); // row 21 reached without a scroll
}

TEST_F(SelectTest, LeftShiftWinsOverRightShift) {
    entries(5);
    select_at(dev, {0, 1, 2, 3, 4});
    pc.shift(pc::shift_right | pc::shift_left);
    pc.ext(pc::scan::down);
    pc.shift(0);
    pc.keys("\r");
    EXPECT_EQ(select(), 0);
    // Both the entry that was left and the one reached are unselected, which takes away 0 and 1.
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
}

TEST_F(SelectTest, AShiftKeyAloneActsOnTheCurrentEntry) {
    entries(5);
    first_line = 3;
    pc.shift(pc::shift_right);
    // Enter arrives two virtual seconds later, which gives the wait for a key time to notice the
    // Shift state on its own.
    pc.key_at(pc.now_us() + 2000000, '\r');
    EXPECT_EQ(select(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    EXPECT_EQ(pc.row(5).substr(0, 6), "*Pr+  ");
}

TEST_F(SelectTest, ScrollingKeepsFirstLineCurrent) {
    entries(30);
    for (int i = 0; i < 22; ++i)
        pc.ext(pc::scan::down);
    pc.ext(pc::scan::right); // entry 23, on the last row
    pc.keys("\r");
    EXPECT_EQ(select(), 0);
    // Entry 23 sits on the last of 21 rows, so the top row holds 23 - 20 = 3.
    EXPECT_EQ(first_line, 3);
    EXPECT_EQ(selected(), (std::vector<int>{22}));
    EXPECT_EQ(pc.row(25).substr(0, 15), "*Pr+ 23  123 E ");

    // Up past the top row scrolls back; PgUp stops at the list's start.
    first_line = 10;
    pc.ext(pc::scan::up);
    pc.ext(pc::scan::right);
    pc.ext(pc::scan::pgup);
    pc.keys("\r");
    EXPECT_EQ(select(), 0);
    EXPECT_EQ(first_line, 1);
    EXPECT_EQ(selected(), (std::vector<int>{8, 22}));
}

TEST_F(SelectTest, TheMemoryListHasItsOwnWindow) {
    entries(2);
    pc.ext(pc::scan::right);
    pc.keys("\r");
    EXPECT_EQ(select(select_memory_list), 0);
    EXPECT_EQ(pc.row(5).substr(50, 15), "*Pr+  1  101 E ");
}

TEST_F(SelectTest, FindNextSelWalksTheSelectionInOrder) {
    entries(5);
    select_at(dev, {1, 3});
    // find_next_sel remembers where it is between calls, and this call with null resets that walk.
    get_one_data(nullptr, 0);
    EXPECT_EQ(find_next_sel(dev)->id, 2);
    EXPECT_EQ(find_next_sel(dev)->id, 4);
    EXPECT_EQ(find_next_sel(dev), nullptr);
    get_one_data(nullptr, 0);
    EXPECT_EQ(find_next_sel(dev)->id, 2); // a reset starts again at the first entry
    // Leaves no walk position behind that refers to a list TearDown frees.
    get_one_data(nullptr, 0);
}

// Both operations also drop mark_changed, so a changed flag does not outlive a new selection
// state, while mark_ram stays.
TEST(SelectionBits, SetAndClearClearBitSix) {
    obj_dir e = {};
    e.mark = mark_ram | mark_changed;
    select_entry(&e);
    EXPECT_EQ(e.mark, mark_ram | mark_selected);
    e.mark |= mark_changed;
    unselect_entry(&e);
    EXPECT_EQ(e.mark, mark_ram);
}

} // namespace
