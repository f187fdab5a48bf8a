// The window stack over a screen full of distinct cells: every close gives
// back exactly the cells its window covered and leaves the level below current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/window.h"

namespace {

using Screen = std::vector<uint8_t>;

Screen grab() {
    Screen s(80 * 25 * 2);
    pc::con_gettext(1, 1, 80, 25, s.data());
    return s;
}

// Cells of the rectangle (absolute corners) from a snapshot.
Screen cut(const Screen& s, int l, int t, int r, int b) {
    Screen out;
    for (int y = t; y <= b; y++)
        for (int x = l; x <= r; x++) {
            out.push_back(s[((y - 1) * 80 + x - 1) * 2]);
            out.push_back(s[((y - 1) * 80 + x - 1) * 2 + 1]);
        }
    return out;
}

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// The current text window and attribute, found by probing with the cursor
// and one character (the screen is put back afterwards).
struct Current {
    Rect rect;
    int attr;
};

Current current_window() {
    Screen before = grab();
    int attr = pc::con_attr();
    pc::con_gotoxy(1, 1);
    int w = 1, h = 1;
    while (w < 80 && (pc::con_gotoxy(w + 1, 1), pc::con_wherex() == w + 1))
        w++;
    while (h < 25 && (pc::con_gotoxy(1, h + 1), pc::con_wherey() == h + 1))
        h++;
    pc::con_gotoxy(1, 1);
    pc::con_putch('#');
    Screen after = grab();
    int left = 0, top = 0;
    for (int i = 0; i < 80 * 25; i++)
        if (after[i * 2] != before[i * 2] || after[i * 2 + 1] != before[i * 2 + 1]) {
            left = i % 80 + 1;
            top = i / 80 + 1;
            break;
        }
    pc::con_puttext(1, 1, 80, 25, before.data());
    return {{left, top, left + w - 1, top + h - 1}, attr};
}

class WindowTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override {
        pc.reset();
        window_reset();
        alloc_log_reset();
        // Level 0 as the main screen, then a pattern no two neighbours share.
        win_on(0, 1, 1, 80, 25, 1, 14);
        Screen s(80 * 25 * 2);
        for (int i = 0; i < 80 * 25; i++) {
            s[i * 2] = static_cast<uint8_t>('!' + i % 90);
            s[i * 2 + 1] = static_cast<uint8_t>(i % 127 + 1);
        }
        pc::con_puttext(1, 1, 80, 25, s.data());
    }
};

struct Open {
    int16_t level, left, top, right, bottom, back, text;
    int16_t stored_left; // after the left-edge rule
};

// Every level from 1 to 9, overlapping one another; levels 4 and 8 stand one
// cell right of the level below and move one further.
const Open all_levels[] = {
    {1, 5, 3, 60, 20, 3, 0, 5},   {2, 10, 6, 70, 22, 4, 15, 10}, {3, 2, 2, 30, 10, 2, 7, 2},
    {4, 3, 4, 40, 14, 5, 14, 4},  {5, 20, 1, 80, 25, 6, 1, 20},  {6, 1, 12, 45, 24, 1, 11, 1},
    {7, 30, 8, 50, 18, 0, 7, 30}, {8, 31, 9, 79, 13, 7, 0, 32},  {9, 60, 2, 75, 23, 2, 15, 60},
};

TEST_F(WindowTest, NestedClosesRestoreEachLevelExactly) {
    std::vector<Screen> before;
    for (const Open& o : all_levels) {
        before.push_back(grab());
        ASSERT_EQ(win_on(o.level, o.left, o.top, o.right, o.bottom, o.back, o.text), 0);
        EXPECT_EQ(pc.ch(o.stored_left, o.top), 0xC9) << "level " << o.level;
        Current c = current_window();
        EXPECT_EQ(c.rect, (Rect{o.stored_left + 1, o.top + 1, o.right - 1, o.bottom - 1}));
        EXPECT_EQ(c.attr, (o.back << 4) | o.text);
    }
    for (int i = 8; i >= 0; i--) {
        EXPECT_EQ(win_off(all_levels[i].level), 0);
        EXPECT_EQ(grab(), before[i]) << "after closing level " << all_levels[i].level;
        Current c = current_window();
        if (i > 0) {
            const Open& below = all_levels[i - 1];
            EXPECT_EQ(c.rect, (Rect{below.stored_left + 1, below.top + 1, below.right - 1,
                                    below.bottom - 1}));
            EXPECT_EQ(c.attr, (below.back << 4) | below.text);
        } else {
            EXPECT_EQ(c.rect, (Rect{2, 2, 79, 24}));
            EXPECT_EQ(c.attr, (1 << 4) | 14);
        }
    }
    EXPECT_EQ(window_stack.current, nullptr);
    for (auto* k : window_stack.kept)
        EXPECT_EQ(k, nullptr);
}

TEST_F(WindowTest, ClosingLevelZeroMakesItsWholeRectangleCurrent) {
    EXPECT_EQ(win_off(0), 0);
    EXPECT_EQ(current_window().rect, (Rect{1, 1, 80, 25}));
    win_on(1, 20, 5, 40, 10, 3, 0);
    win_off(1);
    EXPECT_EQ(current_window().rect, (Rect{2, 2, 79, 24}));
}

struct FrameCase {
    int left, top, right, bottom;
};

class FrameTest : public WindowTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, DoubleFrameDrawnWithoutScrolling) {
    FrameCase f = GetParam();
    Screen before = grab();
    win_on(1, f.left, f.top, f.right, f.bottom, 3, 0);
    int w = f.right - f.left + 1;
    for (int x = f.left; x <= f.right; x++) {
        uint8_t top = x == f.left ? 0xC9 : x == f.right ? 0xBB : 0xCD;
        uint8_t bottom = x == f.left ? 0xC8 : x == f.right ? 0xBC : 0xCD;
        EXPECT_EQ(pc.ch(x, f.top), top) << x;
        EXPECT_EQ(pc.ch(x, f.bottom), bottom) << x;
    }
    for (int y = f.top + 1; y < f.bottom; y++) {
        EXPECT_EQ(pc.ch(f.left, y), 0xBA);
        EXPECT_EQ(pc.ch(f.right, y), 0xBA);
        for (int x = f.left + 1; x < f.right; x++)
            EXPECT_EQ(pc.ch(x, y), ' ');
    }
    int bars = 0;
    for (int x = f.left; x <= f.right; x++)
        bars += pc.ch(x, f.top) == 0xCD;
    EXPECT_EQ(bars, w - 2);
    // Nothing outside the window moved.
    Screen after = grab();
    for (int y = 1; y <= 25; y++)
        for (int x = 1; x <= 80; x++) {
            if (x >= f.left && x <= f.right && y >= f.top && y <= f.bottom) continue;
            int i = ((y - 1) * 80 + x - 1) * 2;
            ASSERT_EQ(after[i], before[i]) << x << "," << y;
        }
    win_off(1);
    EXPECT_EQ(grab(), before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameTest,
                         ::testing::Values(FrameCase{10, 5, 30, 12}, FrameCase{1, 1, 80, 25},
                                           FrameCase{40, 20, 42, 22}, FrameCase{7, 6, 60, 24}));

struct LeftCase {
    int16_t level1_left, level2_left, stored;
};

class LeftEdgeTest : public WindowTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftEdgeTest, OneRightOfTheLevelBelowMovesOneFurther) {
    LeftCase c = GetParam();
    Screen before = grab();
    win_on(1, c.level1_left, 4, 50, 15, 3, 0);
    win_on(2, c.level2_left, 6, 60, 18, 4, 0);
    EXPECT_EQ(window_stack.left[2], c.stored);
    EXPECT_EQ(pc.ch(c.stored, 6), 0xC9);
    EXPECT_EQ(current_window().rect, (Rect{c.stored + 1, 7, 59, 17}));
    win_off(2);
    win_off(1);
    EXPECT_EQ(grab(), before);
}

INSTANTIATE_TEST_SUITE_P(Edges, LeftEdgeTest,
                         ::testing::Values(LeftCase{10, 11, 12}, LeftCase{10, 10, 10},
                                           LeftCase{10, 12, 12}, LeftCase{10, 9, 9},
                                           LeftCase{1, 2, 3}));

TEST_F(WindowTest, ClosingOutOfOrderReportsAndStillRestores) {
    Screen s0 = grab();
    win_on(1, 2, 2, 30, 12, 3, 0);
    Screen s1 = grab();
    win_on(2, 40, 5, 78, 20, 4, 0);
    pc.keys("x");
    int status = pc.run([] { EXPECT_EQ(win_off(1), 0); });
    EXPECT_EQ(status, harness::HeadlessPc::returned);
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_TRUE(pc.screen_has("WIN_ERROR-winoff(1),local=2")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("ANY KEY"));
    EXPECT_EQ(cut(grab(), 2, 2, 30, 12), cut(s0, 2, 2, 30, 12));
    // Level 2 went to its kept copy and comes back from there.
    EXPECT_EQ(window_stack.current, nullptr);
    EXPECT_NE(window_stack.kept[2], nullptr);
    EXPECT_EQ(win_off(2), 0);
    EXPECT_EQ(cut(grab(), 40, 5, 78, 20), cut(s1, 40, 5, 78, 20));
    EXPECT_EQ(window_stack.kept[2], nullptr);
}

TEST_F(WindowTest, LevelOpenedTwiceGivesBackItsNewestText) {
    win_on(1, 5, 5, 40, 15, 3, 0);
    Screen s1 = grab();
    win_on(1, 5, 5, 40, 15, 2, 0);
    // The message goes into the window whose text then comes back over it:
    // what shows is its bell and the key it waited for.
    int bells = pc.bells();
    pc.keys("x");
    pc.run([] { win_off(1); });
    EXPECT_EQ(pc.bells(), bells + 1);
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_EQ(cut(grab(), 5, 5, 40, 15), cut(s1, 5, 5, 40, 15));
    EXPECT_EQ(window_stack.kept[1], nullptr);
}

TEST_F(WindowTest, LevelAboveNineIsRefused) {
    win_on(1, 20, 5, 60, 15, 3, 0);
    Current c = current_window();
    pc.keys("x");
    int16_t rc = 0;
    pc.run([&] { rc = win_off(10); });
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(pc.screen_has("WIN_ERROR win 10 > 9")) << pc.screen();
    EXPECT_EQ(current_window().rect, c.rect);
    EXPECT_NE(window_stack.current, nullptr);
}

TEST_F(WindowTest, UnreadableRectangleIsReported) {
    // The window cannot be set either, so clearing it wipes the message:
    // its bell and its key wait remain.
    int bells = pc.bells();
    pc.keys("x");
    int16_t rc = 0;
    pc.run([&] { rc = win_on(1, 70, 20, 85, 26, 3, 0); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(pc.bells(), bells + 1);
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_EQ(window_stack.current, nullptr);
}

// Memory running out at each point where text is kept.
enum class Starve { near_at_open, far_at_next_open, near_at_recovery };

struct StarveCase {
    Starve when;
    const char* message;
};

class LowMemoryTest : public WindowTest, public ::testing::WithParamInterface<StarveCase> {};

TEST_P(LowMemoryTest, LostTextIsReportedInTheWindow) {
    StarveCase c = GetParam();
    if (c.when == Starve::near_at_open) pc::set_near_budget(0);
    EXPECT_EQ(win_on(1, 10, 5, 50, 15, 3, 0), 0);
    if (c.when == Starve::far_at_next_open) pc::set_far_budget(0);
    win_on(2, 30, 10, 70, 20, 4, 0);
    win_off(2);
    if (c.when == Starve::near_at_recovery) pc::set_near_budget(0);
    EXPECT_EQ(win_off(1), 0);
    EXPECT_TRUE(pc.screen_has(" LOW MEMORY")) << pc.screen();
    EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    EXPECT_EQ(current_window().rect, (Rect{2, 2, 79, 24}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LowMemoryTest,
                         ::testing::Values(StarveCase{Starve::near_at_open, " TEXT NOT SAVED "},
                                           StarveCase{Starve::far_at_next_open, " TEXT NOT SAVED "},
                                           StarveCase{Starve::near_at_recovery,
                                                      " TEXT NOT RECOVERED "}));

} // namespace
