// The shared slots and the object-type mnemonics.
#include "harness/headless_pc.h"
#include "shell/slots.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class SlotsTest : public ::testing::Test {
  protected:
    void SetUp() override { slots_reset(); }
    harness::HeadlessPc pc_;
};

TEST_F(SlotsTest, WriteStoresAndEveryOtherOpOnlyReads) {
    EXPECT_EQ(common('r', 3, 0), 0);
    EXPECT_EQ(common('w', 3, 1), 1);
    EXPECT_EQ(common('r', 3, 99), 1);
    EXPECT_EQ(common('x', 3, 5), 1);
    EXPECT_EQ(common('W', 3, 5), 1); // only a lower-case w writes
    EXPECT_EQ(common('w', 274, -32768), -32768);
    EXPECT_EQ(common('r', 274, 0), -32768);
    EXPECT_EQ(common('w', 0, 7), 7);
    EXPECT_EQ(common('r', 1, 0), 0); // neighbours untouched
    slots_reset();
    EXPECT_EQ(common('r', 3, 0), 0);
}

TEST_F(SlotsTest, AnIndexOutsideTheTableEndsTheProgram) {
    for (int16_t index : {275, 32767, -1}) {
        pc_.reset();
        pc_.key('x');
        int status = pc_.run([&] { common('r', index, 0); });
        EXPECT_EQ(status, 3) << index;
        EXPECT_TRUE(pc_.screen_has("Common error index to big")) << index;
        EXPECT_EQ(pc_.bells(), 1) << index;
        EXPECT_EQ(pc_.keys_left(), 0) << index; // the key was awaited
    }
}

TEST_F(SlotsTest, TypeMnemonics) {
    struct Case {
        int16_t type;
        const char* text;
    } cases[] = {
        {66, "MT"}, {71, "PL"}, {75, "IT"},       {77, "VM"},        {78, "PM"}, {80, "Pr"},
        {91, "Sg"}, {92, "PS"}, {94, "PL"},       {95, "BM"},        {68, "68"}, {7, " 7"},
        {0, " 0"},  {-5, "-5"}, {12345, "12345"}, {-32768, "-3276"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(namof_ty(c.type), c.text) << c.type;
}

TEST_F(SlotsTest, UnlistedTypesShareOneBuffer) {
    EXPECT_STREQ(slots.type_text, "uk   ");
    const char* t68 = namof_ty(68);
    EXPECT_STREQ(t68, "68");
    const char* t69 = namof_ty(69);
    EXPECT_EQ(t68, t69);
    EXPECT_STREQ(t68, "69");
    const char* mt = namof_ty(66);
    EXPECT_STREQ(t68, "69"); // a listed type leaves the buffer alone
    EXPECT_STREQ(mt, "MT");
}

} // namespace
