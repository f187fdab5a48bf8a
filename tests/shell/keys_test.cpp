// The one-key readers: what each gives for plain, extended and bit-7 keys,
// and that an extended key is always taken whole.
#include <gtest/gtest.h>

#include "harness/headless_pc.h"
#include "pc/keyboard.h"
#include "shell/keys.h"

namespace {

class KeysTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override { pc.reset(); }

    // f on the scripted keys, run as the program; every key must be taken.
    template <typename F> void on_keys(F f) {
        EXPECT_EQ(pc.run(f), harness::HeadlessPc::returned);
        EXPECT_EQ(pc.keys_left(), 0);
        EXPECT_FALSE(pc::key_hit());
    }
};

TEST_F(KeysTest, WaitKeyGivesZeroForAnExtendedKey) {
    pc.ext(pc::scan::f1);
    pc.key('y');
    on_keys([] {
        EXPECT_EQ(wait_key(), 0);
        EXPECT_EQ(upper_key(), 'Y');
    });
}

TEST_F(KeysTest, ReadKeyCodeGivesTheScanCodeAndSaysSo) {
    pc.ext(pc::scan::up);
    pc.key('H'); // the same code as the scan code of Up
    on_keys([] {
        bool extended = false;
        EXPECT_EQ(read_key_code(&extended), pc::scan::up);
        EXPECT_TRUE(extended);
        EXPECT_EQ(read_key_code(&extended), 'H');
        EXPECT_FALSE(extended);
    });
}

TEST_F(KeysTest, UpperFoldsLettersOnly) {
    EXPECT_EQ(key_upper('a'), 'A');
    EXPECT_EQ(key_upper('z'), 'Z');
    EXPECT_EQ(key_upper('1'), '1');
    EXPECT_EQ(key_upper(0), 0);
    EXPECT_EQ(key_upper(key_ctrl_p), key_ctrl_p);
    EXPECT_EQ(key_upper(0x1FF), 0x1FF);
}

TEST_F(KeysTest, YesKeyTakesEitherCase) {
    pc.keys("yYn");
    on_keys([] {
        EXPECT_TRUE(yes_key());
        EXPECT_TRUE(yes_key());
        EXPECT_FALSE(yes_key());
    });
}

// Esc as it is, or with bit 7 set for the seven-bit test; nothing waiting is
// no Esc, and an extended key with scan code 1Bh (Alt+]) is none either.
TEST_F(KeysTest, EscWaitingAndItsSevenBitForm) {
    struct Case {
        int key;
        bool esc, esc_7bit;
    };
    for (Case c : {Case{key_esc, true, true}, Case{key_esc | 0x80, false, true},
                   Case{'x', false, false}, Case{'x' | 0x80, false, false}}) {
        pc::key_ungetch(c.key);
        EXPECT_EQ(esc_waiting(), c.esc) << c.key;
        EXPECT_FALSE(pc::key_hit()) << c.key;
        pc::key_ungetch(c.key);
        EXPECT_EQ(esc_waiting_7bit(), c.esc_7bit) << c.key;
        EXPECT_FALSE(pc::key_hit()) << c.key;
    }
    EXPECT_FALSE(esc_waiting());
    EXPECT_FALSE(esc_waiting_7bit());
    for (bool (*test)() : {esc_waiting, esc_waiting_7bit}) {
        pc.ext(key_esc);
        on_keys([test] {
            while (!pc::key_hit()) {
            }
            EXPECT_FALSE(test());
        });
    }
}

TEST_F(KeysTest, FkeyScanFoldsTheShiftedRows) {
    namespace sc = pc::scan;
    for (int row : {sc::f1, sc::shift_f1, sc::ctrl_f1, sc::alt_f1}) {
        EXPECT_EQ(fkey_scan(row), sc::f1) << row;
        EXPECT_EQ(fkey_scan(row + 9), sc::f10) << row;
    }
    EXPECT_EQ(fkey_scan(sc::f1 - 1), 0);
    EXPECT_EQ(fkey_scan(sc::f10 + 1), 0);
    EXPECT_EQ(fkey_scan(sc::alt_f1 + 10), 0);
    EXPECT_EQ(fkey_scan(sc::up), 0);
}

} // namespace
