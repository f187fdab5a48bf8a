// Chains: screen files read line by line, the one shared cursor, freeing and
// printing, and the allocation failures of a build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/params.h"

namespace {

// Builds chains from small screen files, compares their texts, links and messages, and measures
// near memory before and after to see that nothing stays allocated. ChainTest::read runs inpchain
// on the headless PC, this function copies the node texts for comparison, and dechain releases the
// nodes. A null root gives an empty list, which is what an empty file is expected to produce.
// get_one_data keeps its position between calls, so the fixture resets the chain state before a
// test. Failures are provoked by setting the near budget to the exact room for the allocations
// that should still succeed.
std::vector<std::string> lines_of(chain_link* root) {
    std::vector<std::string> out;
    for (chain_link* l = root; l != nullptr; l = l->next)
        out.push_back(static_cast<char*>(l->data));
    return out;
}

class ChainTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override {
        pc.reset();
        chain_reset();
        alloc_log_reset();
        pc::con_window(1, 1, 80, 25);
        pc::con_clrscr();
    }

    chain_link* read(const std::string& name) {
        // Stays null if the run ends before inpchain returns.
        chain_link* root = nullptr;
        pc.run([&] { root = inpchain(chain_screen_file, name.c_str(), screen_line_size); });
        return root;
    }
};

struct ScreenCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

class ScreenFileTest : public ChainTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenFileTest, LinesBecomeNodes) {
    const ScreenCase& c = GetParam();
    pc.write_file("test.scr", c.content);
    // Taken before the read, so that whatever the read or dechain fails to release shows up as a
    // difference at the end.
    uint32_t used = harness::near_bytes_used();
    chain_link* root = read("TEST.SCR");
    EXPECT_EQ(lines_of(root), c.lines);
    // 24 line breaks join 25 empty rows, so this is a blank screen.
    EXPECT_EQ(pc.screen(), std::string(24, '\n')) << "no message";
    // An empty file gives a null root, and dechain would answer that with an error message and a
    // wait for a key.
    if (root != nullptr) {
        EXPECT_EQ(root->previous, nullptr);
        // Stops at the last node, whose next is null, and checks at each step that the following
        // node points back.
        for (chain_link* l = root; l->next != nullptr; l = l->next)
            EXPECT_EQ(l->next->previous, l);
        dechain(root);
    }
    EXPECT_EQ(harness::near_bytes_used(), used) << "the buffer and the spare node are freed";
}

// The texts keep their line break, as the nodes do.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; i++)
        v.push_back("line " + std::to_string(i) + "\n");
    return v;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += x;
    return s;
}

// A node takes at most 80 characters, line break included: 100 x and a break become 80 x without a
// break, then 20 x with it. A last line without a break stays without one, and a carriage return
// is dropped and does not reach the node.
INSTANTIATE_TEST_SUITE_P(
    Files, ScreenFileTest,
    ::testing::Values(ScreenCase{"Empty", "", {}},
                      ScreenCase{"TwentyFive", joined(numbered(25)), numbered(25)},
                      ScreenCase{"LastLineWithoutNewline", "top\nbottom", {"top\n", "bottom"}},
                      ScreenCase{"LongLineSplits",
                                 std::string(100, 'x') + "\n",
                                 {std::string(80, 'x'), std::string(20, 'x') + "\n"}},
                      ScreenCase{"CarriageReturnsDropped", "a\r\nb\r\n", {"a\n", "b\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainTest, MissingScreenFileIsReported) {
    EXPECT_EQ(read("NOTHERE.SCR"), nullptr);
    EXPECT_TRUE(pc.screen_has("FOPEN Error, file NOTHERE.SCR not opened!! ")) << pc.screen();
}

TEST_F(ChainTest, NoMemoryForTheBuffer) {
    pc.write_file("test.scr", "a\n");
    // A budget equal to what is in use leaves no room at all, so the first allocation, the input
    // buffer, is the one that fails.
    pc::set_near_budget(harness::near_bytes_used());
    EXPECT_EQ(read("TEST.SCR"), nullptr);
    EXPECT_TRUE(pc.screen_has("MALLOC Error, out of memory (input buffer)")) << pc.screen();
}

TEST_F(ChainTest, NoMemoryForALineReleasesWhatWasBuilt) {
    // 79 characters and the break make 80, which still fit one node but need 81 bytes with the
    // terminating zero, a block of 86. The budget below leaves 12 for texts, just what "first\n"
    // takes: 7 bytes rounded to 8, plus 4.
    pc.write_file("test.scr", "first\n" + std::string(79, 'y') + "\n");
    uint32_t used = harness::near_bytes_used();
    // Room for the buffer, two nodes and the first line, not for the second.
    pc::set_near_budget(used + 86 + 2 * (sizeof(chain_link) + 4) + 12);
    EXPECT_EQ(read("TEST.SCR"), nullptr);
    EXPECT_TRUE(pc.screen_has("MALLOC Error, out of memory (string save)")) << pc.screen();
    EXPECT_EQ(harness::near_bytes_used(), used);
}

// Near blocks carry a 4-byte header and round up to a word.
constexpr uint32_t near_block(uint32_t size) {
    // For example, 7 bytes become 8 + 4 = 12 and 81 bytes become 82 + 4 = 86.
    return ((size + 1) & ~1u) + 4;
}

struct NodeFailCase {
    const char* name;
    uint32_t room; // near bytes beyond what is in use
    const char* message;
};

class NodeFailTest : public ChainTest, public ::testing::WithParamInterface<NodeFailCase> {};

// The failure comes at a different allocation in each case, but the outcome must be the same: a
// null root, the matching message and the memory use of before the read.
TEST_P(NodeFailTest, NoMemoryForANodeReleasesWhatWasBuilt) {
    const NodeFailCase& c = GetParam();
    pc.write_file("test.scr", "first\nsecond\n");
    uint32_t used = harness::near_bytes_used();
    pc::set_near_budget(used + c.room);
    EXPECT_EQ(read("TEST.SCR"), nullptr);
    EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    EXPECT_EQ(harness::near_bytes_used(), used);
}

// The room follows the order of allocation: buffer, node, text, next node. With 86 bytes the
// buffer fits and the first node fails. Adding one node and the 12 bytes of "first\n" moves the
// failure to the node for the second line.
INSTANTIATE_TEST_SUITE_P(
    Points, NodeFailTest,
    ::testing::Values(NodeFailCase{"FirstLink", near_block(screen_line_size + 1),
                                   "MALLOC Error, out of memory (first link)"},
                      NodeFailCase{"NextLink",
                                   near_block(screen_line_size + 1) +
                                       near_block(sizeof(chain_link)) + near_block(7),
                                   "MALLOC Error, out of memory (next link)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainTest, CursorWalksAndStaysAtTheEnds) {
    pc.write_file("test.scr", "one\ntwo\nthree\n");
    chain_link* root = read("TEST.SCR");
    ASSERT_NE(root, nullptr);
    auto text = [](void* p) {
        return p == nullptr ? std::string("null") : std::string(static_cast<char*>(p));
    };
    // Clears the position, so that the next call that names the root starts at the first node.
    get_one_data(nullptr, 0);
    EXPECT_EQ(text(get_one_data(root, 1)), "one\n"); // naming the root ignores the step
    EXPECT_EQ(text(get_one_data(root, 1)), "two\n");
    EXPECT_EQ(text(get_one_data(root, 1)), "three\n");
    // A step past the end returns null but leaves the cursor on the last node, as the step of 0 on
    // the next line shows.
    EXPECT_EQ(text(get_one_data(root, 1)), "null");
    EXPECT_EQ(text(get_one_data(root, 0)), "three\n");
    EXPECT_EQ(text(get_one_data(root, -1)), "two\n");
    // From "two" one node is left, so a step of 2 fails as a whole: the cursor does not move to
    // "three" on the way.
    EXPECT_EQ(text(get_one_data(root, 2)), "null");
    // Naming the same root again does not restart the walk...
    EXPECT_EQ(text(get_one_data(root, 0)), "two\n");
    EXPECT_EQ(text(get_one_data(root, -1)), "one\n");
    EXPECT_EQ(text(get_one_data(root, -1)), "null");
    // ...a null root does.
    EXPECT_EQ(text(get_one_data(nullptr, 0)), "null");
    // This call sets the cursor on "one" and ignores its step of 1; the step in the next call
    // therefore reaches "two".
    get_one_data(root, 1);
    EXPECT_EQ(text(get_one_data(root, 1)), "two\n");
    // Drops the cursor before dechain frees the node it stands on.
    get_one_data(nullptr, 0);
    dechain(root);
}

TEST_F(ChainTest, DechainOfANullRootComplains) {
    // The complaint waits for a key; without one the run would end inside dechain.
    pc.keys("x");
    pc.run([] { dechain(nullptr); });
    EXPECT_TRUE(pc.screen_has("ERROR - Dechain dev_dir, Null root")) << pc.screen();
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(ChainTest, DispchainPrintsEachLineOnItsRow) {
    pc.write_file("test.scr", "alpha\n  beta\ngamma\n");
    chain_link* root = read("TEST.SCR");
    // The texts carry their own line breaks, so three of them printed from the top left corner
    // fill rows 1 to 3 with no blank row between.
    pc::con_gotoxy(1, 1);
    dispchain(root);
    EXPECT_EQ(pc.row_trimmed(1), "alpha");
    EXPECT_EQ(pc.row_trimmed(2), "  beta");
    EXPECT_EQ(pc.row_trimmed(3), "gamma");
    dechain(root);
}

TEST_F(ChainTest, CopiesAreSeparateBlocks) {
    const char src[] = "abc";
    char* s = strsave(src);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, src);
    EXPECT_STREQ(s, "abc");
    // The zero in the middle shows that datasave goes by the length given and does not stop as a
    // string copy would.
    const uint8_t bytes[4] = {1, 0, 2, 0xFF};
    auto* d = static_cast<uint8_t*>(datasave(bytes, 4));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(d, d + 4), std::vector<uint8_t>(bytes, bytes + 4));
    log_free(s);
    log_free(d);
}

} // namespace
