// The input routines: result codes, the text they hand back and what they
// echo, key by key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "shell/script_keys.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "shell/input.h"
#include "shell/keys.h"

namespace {

using pc::ext_key;

// Each test starts with a cleared 80 by 25 window and the cursor at its top left corner. What a
// routine echoes therefore begins in column 1 of row 1, and echo() and cursor_row() can read it
// without an offset.
class InputTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override {
        pc.reset();
        pc::con_window(1, 1, 80, 25);
        pc::con_textattr(0x07);
        pc::con_clrscr();
    }

    void script(const std::vector<int>& keys) { keyscript::script(pc, keys); }

    // Row 1 as typed, the row the cursor ended on, and the text of row 2 on.
    std::string echo() { return pc.row_trimmed(1); }
    int cursor_row() { return pc::con_wherey(); }
};

using keyscript::operator+;
// Gives the same vector form as esc, bs and enter below, so that a case can join typed text and
// special keys with keyscript's operator+ into one script.
std::vector<int> keys(const std::string& s) {
    return keyscript::typed(s);
}

const std::vector<int> esc = {key_esc};
const std::vector<int> bs = {key_backspace};
const std::vector<int> enter = {key_enter};

struct TextCase {
    const char* name;
    // Passed to the routine as its second argument. In the get_ascii cases a negative n, -45,
    // allows 45 characters and takes blanks, while a positive one such as 8 is the strict form
    // that drops blanks and dots.
    int16_t n;
    std::vector<int> keys;
    int16_t result;
    const char* text;
    const char* echo;
    int cursor_row; // 2 when "\r\n" was written
};

// Both text routines take the same cases; the suite names the routine.
using TextRoutine = int16_t (*)(char*, int16_t);

// The two derived suites share check() but have their own case lists, because the routines differ
// in places: Esc after "abc" leaves get_ascii with an empty text, while wget_string keeps the "ab"
// typed before Esc.
class TextTest : public InputTest, public ::testing::WithParamInterface<TextCase> {
  protected:
    void check(TextRoutine routine) {
        const TextCase& c = GetParam();
        script(c.keys);
        char buf[64];
        // The fill leaves no zero byte in the buffer. An expected text of "" can then match only
        // if the routine stored the terminator itself.
        std::memset(buf, 'Z', sizeof buf);
        // No case expects -99, so a routine that ends without giving a result shows up in the
        // comparison.
        int16_t rc = -99;
        EXPECT_EQ(pc.run([&] { rc = routine(buf, c.n); }), harness::HeadlessPc::returned);
        EXPECT_EQ(rc, c.result);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(echo(), c.echo);
        EXPECT_EQ(cursor_row(), c.cursor_row);
    }
};

class GetAsciiTest : public TextTest {};
TEST_P(GetAsciiTest, ResultTextAndEcho) {
    check(get_ascii);
}

class WgetStringTest : public TextTest {};
TEST_P(WgetStringTest, ResultTextAndEcho) {
    check(wget_string);
}

// One key more than the 45 that n = -45 allows. The 46th is dropped without echo, the backspace
// then takes the text from 45 to 44 characters, and "x" makes it 45 again. Had the dropped key
// been counted, the backspace would have removed that one instead.
const std::string many(46, 'k');

// Enter moves to row 2 only once something has been typed: "ErasedThenEnter" ends on row 2 with an
// empty text, "EnterFirst" stays on row 1. Its third backspace finds nothing left to erase and
// must do no harm. Esc writes no line end, even after text.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetAsciiTest,
    ::testing::Values(
        TextCase{"Typed", -45, keys("ab c") + enter, 4, "ab c", "ab c", 2},
        TextCase{"EnterFirst", -45, enter, 0, "", "", 1},
        TextCase{"EscFirst", -45, esc, -1, "", "", 1},
        TextCase{"EscLaterEmpties", -45, keys("abc") + esc, -1, "", "abc", 1},
        TextCase{"BackspaceFirst", -45, bs + keys("a") + enter, 1, "a", "a", 2},
        TextCase{"ErasedThenEnter", -45, keys("ab") + bs + bs + bs + enter, 0, "", "", 2},
        TextCase{"BackspaceMiddle", -45, keys("abc") + bs + keys("d") + enter, 3, "abd", "abd", 2},
        TextCase{"FortySixthIgnored", -45, keys(many) + bs + keys("x") + enter, 45,
                 "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx",
                 "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkx", 2},
        TextCase{"StrictRefusesDotAndBlank", 8, keys(" .a.b c") + enter, 3, "abc", "abc", 2},
        TextCase{"StrictMaximum", 3, keys("abcd") + enter, 3, "abc", "abc", 2},
        TextCase{"ExtendedKeysDropped", -45,
                 std::vector<int>{ext_key(0x48)} + keys("a") + std::vector<int>{ext_key(0x4B)} +
                     enter,
                 1, "a", "a", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The maximum counts characters without the terminator: with n = 3, "abcd" gives "abc" and the
// result 3. Control keys such as Tab are neither stored nor echoed, at the start as well as in the
// middle.
INSTANTIATE_TEST_SUITE_P(
    Cases, WgetStringTest,
    ::testing::Values(TextCase{"Typed", 20, keys("a b") + enter, 3, "a b", "a b", 2},
                      TextCase{"EnterFirst", 20, enter, 0, "", "", 1},
                      TextCase{"EscFirst", 20, esc, -1, "", "", 1},
                      TextCase{"EscKeepsTyped", 20, keys("ab") + esc, -1, "ab", "ab", 1},
                      TextCase{"TabIgnored", 20, keys("a\tb") + enter, 2, "ab", "ab", 2},
                      TextCase{"ControlFirstIgnored", 20, keys("\tx") + enter, 1, "x", "x", 2},
                      TextCase{"BackspaceFirst", 20, bs + keys("q") + enter, 1, "q", "q", 2},
                      TextCase{"ErasedThenEnter", 20, keys("a") + bs + bs + enter, 0, "", "", 2},
                      TextCase{"Maximum", 3, keys("abcd") + enter, 3, "abc", "abc", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// With no room the routine must give -2 before it reads a key, so it is called directly and not
// through pc.run. The old "xy" must still be replaced by an empty text.
TEST_F(InputTest, WgetStringRefusesNoRoom) {
    pc.keys("a\r");
    char buf[4] = "xy";
    EXPECT_EQ(wget_string(buf, 0), -2);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(pc.keys_left(), 2);
}

// In these cases code 0 means a number was accepted, -1 that the entry was refused or empty and -2
// that Esc was pressed. With either negative code the value is 0.
struct NumberCase {
    const char* name;
    std::vector<int> keys;
    int16_t code;
    int16_t value;
    const char* echo;
    const char* message; // on a row below, or ""
};

class IntInTest : public InputTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(IntInTest, CodesValuesAndEcho) {
    const NumberCase& c = GetParam();
    script(c.keys);
    // 77 is not expected by any case, so the 0 that goes with a refused entry must have been
    // stored by int_in and cannot be left over from here.
    int16_t value = 77;
    int16_t rc = -99;
    pc.run([&] { rc = int_in(&value); });
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(echo(), c.echo);
    // An empty message only skips this check; it does not assert that the screen is free of
    // messages.
    if (*c.message != '\0') {
        EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    }
}

// Digits are counted as well as the value: "000001" is refused although it is 1, and a seventh
// digit ends the entry without Enter. A key that is no digit is ignored before the first digit, as
// in "ab7", but ends the entry after one: "12x" gives 12 and the x is not echoed. Backspacing over
// all digits brings back the first state, so "x7" is then read as 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntInTest,
    ::testing::Values(
        NumberCase{"MinusZero", keys("-0") + enter, 0, 0, "-0", ""},
        NumberCase{"Largest", keys("32766") + enter, 0, 32766, "32766", ""},
        NumberCase{"Smallest", keys("-32766") + enter, 0, -32766, "-32766", ""},
        NumberCase{"JustBeyond", keys("32767") + enter, -1, 0, "32767", "OUT OF RANGE +- 32766"},
        NumberCase{"NegativeBeyond", keys("-32767") + enter, -1, 0, "-32767",
                   "OUT OF RANGE +- 32766"},
        NumberCase{"FiveNines", keys("99999") + enter, -1, 0, "99999", "OUT OF RANGE +- 32766"},
        NumberCase{"SixDigits", keys("000001") + enter, -1, 0, "000001", "OUT OF RANGE +- 32766"},
        NumberCase{"SeventhDigitEchoed", keys("1234567"), -1, 0, "1234567", "REENTER => "},
        NumberCase{"EndedByOtherKey", keys("12x"), 0, 12, "12", ""},
        NumberCase{"LeadingJunkIgnored", keys("ab7") + enter, 0, 7, "7", ""},
        NumberCase{"BackspaceKeepsSign", keys("-12") + bs + keys("5") + enter, 0, -15, "-15", ""},
        NumberCase{"MinusThenEnter", keys("-") + enter, -1, 0, "-", "Enter Value or [ESC] => "},
        // Digits typed and all erased leave an empty entry, as before the first.
        NumberCase{"DigitsAllErased", keys("12") + bs + bs + enter, -1, 0, "",
                   "Enter Value or [ESC] => "},
        NumberCase{"SignStaysDigitsErased", keys("-4") + bs + enter, -1, 0, "-",
                   "Enter Value or [ESC] => "},
        NumberCase{"ErasedThenTypedAgain", keys("12") + bs + bs + keys("x7") + enter, 0, 7, "7",
                   ""},
        NumberCase{"EnterFirst", enter, -1, 0, "", "Enter Value or [ESC] => "},
        NumberCase{"EscFirst", esc, -2, 0, "", ""},
        NumberCase{"EscAfterDigits", keys("12") + esc, -2, 0, "12", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
    const char* name;
    std::vector<int> keys;
    // Decides what some letters stand for: "PL" gives type 71 with version 3 and 94 with version
    // 5.
    uint8_t setup_version;
    int16_t code;
    int16_t type;
    const char* message;
};

class TyIntInTest : public InputTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TyIntInTest, TypesByNumberOrLetters) {
    const TypeCase& c = GetParam();
    script(c.keys);
    // ty_int_in finds the setup version in byte 6 of this block; the other bytes are zero in these
    // cases.
    uint8_t info[8] = {0, 0, 0, 0, 0, 0, c.setup_version, 0};
    // No case expects 55, so the 0 that comes with codes -1 and -2 must have been written by the
    // routine.
    int16_t type = 55;
    int16_t rc = -99;
    pc.run([&] { rc = ty_int_in(&type, info); });
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(type, c.type);
    if (*c.message != '\0') {
        EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    }
}

// Letters may be typed in either case, and a number is taken as the type itself. "PRX" has no
// Enter because the third letter alone ends the entry with -1. "PX", backspace, "R" must count as
// two letters and give 80, the same as "PR".
INSTANTIATE_TEST_SUITE_P(
    Cases, TyIntInTest,
    ::testing::Values(
        TypeCase{"LowerPr", keys("pr") + enter, 5, 0, 80, ""},
        TypeCase{"UpperPr", keys("PR") + enter, 5, 0, 80, ""},
        TypeCase{"OneLetter", keys("P") + enter, 5, -1, 0, "Type? (PR,80,IT,75 etc.) => "},
        TypeCase{"ThirdLetter", keys("PRX"), 5, -1, 0, "Type? (PR,80,IT,75 etc.) => "},
        TypeCase{"Number", keys("75") + enter, 5, 0, 75, ""},
        TypeCase{"ProgramListOld", keys("PL") + enter, 3, 0, 71, ""},
        TypeCase{"ProgramListNew", keys("PL") + enter, 5, 0, 94, ""},
        TypeCase{"Song", keys("sg") + enter, 5, 0, 91, ""},
        TypeCase{"MasterTable", keys("MT") + enter, 5, 0, 66, ""},
        TypeCase{"BackspaceErasesLetter", keys("PX") + bs + keys("R") + enter, 5, 0, 80, ""},
        TypeCase{"Unknown", keys("ZZ") + enter, 5, -1, 0, "Illegal Type, Again? => "},
        TypeCase{"EscFirst", esc, 5, -2, 0, ""},
        TypeCase{"EscAfterLetter", keys("P") + esc, 5, -2, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys are sent in lower case, so only folding before the echo can put "PR" on the screen. The
// resulting type is covered by the table above.
TEST_F(InputTest, TypeLettersAreEchoedUpperCase) {
    pc.keys("pr\r");
    int16_t type = 0;
    uint8_t info[8] = {0, 0, 0, 0, 0, 0, 5, 0};
    pc.run([&] { ty_int_in(&type, info); });
    EXPECT_EQ(echo(), "PR");
}

} // namespace
