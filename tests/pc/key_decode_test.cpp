// The terminal's key decoder: bytes from xterm and from the Linux console in,
// the codes key_getch gives out (0 then the scan code for an extended key).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/keyboard_decode.h"

namespace {

using V = std::vector<int>;

// One row of a table. The codes are flat, so an extended key takes two entries: Up is 0, 72. A
// bytes value made from a plain literal ends at its first NUL, which is why the ctrl-@ row builds
// its string with a length. The name is there for the failure message.
struct DecodeCase {
    const char* name;
    std::string bytes;
    V codes;
};

// Decodes a row's whole string in one call, so a row with several sequences also proves that the
// decoder finds where one ends and the next begins. linux_console picks the terminal and has to
// match the table, because the two terminals send some equal bytes for different keys.
void check(const std::vector<DecodeCase>& cases, bool linux_console, bool keypad_cursor = false) {
    for (const DecodeCase& c : cases)
        EXPECT_EQ(pc::decode_to_getch(c.bytes, linux_console, keypad_cursor), c.codes) << c.name;
}

// The number after the semicolon is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. In ESC [1;7Q, 7 - 1
// = 6 is Alt and Ctrl; Alt wins, so F2 gives 0x69, one above Alt+F1's 0x68. ESC [1;5P has 4, Ctrl
// alone, and gives 0x5E.
TEST(KeyDecodeTest, XtermSequences) {
    // Rows ending in a plain letter check that a dropped sequence takes exactly its own bytes: the
    // x or z behind it must still arrive. The alt digits row splits its literal because a hex
    // escape in C++ takes as many hex digits as follow, so a 1 written directly after \x1b would
    // become part of the escape.
    check(
        {
            {"plain letters", "aZ", {'a', 'Z'}},
            {"enter, tab, backspace", "\r\t\b", {13, 9, 8}},
            {"ctrl+enter is line feed", "\n", {10}},
            {"DEL is backspace", "\x7f", {8}},
            {"ctrl letters", "\x01\x1a", {1, 26}},
            {"ctrl-c is ctrl-break", "\x03", {-1}},
            {"ctrl-@", std::string(1, '\0'), {0, 3}},
            {"lone esc", "\x1b", {27}},
            {"esc esc", "\x1b\x1b", {27, 27}},
            {"esc then a non-alt key", "\x1b.", {27, '.'}},
            {"up down right left", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
            {"application cursor keys", "\x1bOA\x1bOD", {0, 72, 0, 75}},
            {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
            {"vt220 home end", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79}},
            {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
            {"f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
            {"f5-f10",
             "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
             {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
            {"vt f1-f5", "\x1b[11~\x1b[15~", {0, 59, 0, 63}},
            {"shift f1, f5, f10", "\x1b[1;2P\x1b[15;2~\x1b[21;2~", {0, 0x54, 0, 0x58, 0, 0x5D}},
            {"ctrl f1, f10", "\x1b[1;5P\x1b[21;5~", {0, 0x5E, 0, 0x67}},
            {"alt f1, f10", "\x1b[1;3P\x1b[21;3~", {0, 0x68, 0, 0x71}},
            {"ctrl+alt f2 counts as alt", "\x1b[1;7Q", {0, 0x69}},
            {"old xterm shift f1", "\x1bO2P", {0, 0x54}},
            {"f11 f12", "\x1b[23~\x1b[24~", {0, 0x85, 0, 0x86}},
            {"ctrl arrows",
             "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D",
             {0, 0x8D, 0, 0x91, 0, 0x74, 0, 0x73}},
            {"alt arrows", "\x1b[1;3A\x1b[1;3D", {0, 0x98, 0, 0x9B}},
            {"shift arrows keep their scan codes", "\x1b[1;2B\x1b[1;2A", {0, 80, 0, 72}},
            {"ctrl home end pgup pgdn",
             "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
             {0, 0x77, 0, 0x75, 0, 0x84, 0, 0x76}},
            {"shift tab", "\x1b[Z", {0, 15}},
            {"alt letters", "\x1bx\x1bq\x1bM", {0, 45, 0, 16, 0, 50}},
            {"alt digits",
             "\x1b"
             "1\x1b"
             "0",
             {0, 0x78, 0, 0x81}},
            {"keypad plus minus", "\x1bOk\x1bOm", {0, 78, 0, 74}},
            {"keypad 5", "\x1bOE\x1b[E\x1bOu", {0, 76, 0, 76, 0, 76}},
            {"keypad enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOn", {13, '0', '9', '.'}},
            {"keypad * and /", "\x1bOj\x1bOo", {'*', '/'}},
            {"rxvt shift and ctrl",
             "\x1b[a\x1bOb\x1b[2$\x1b[11^",
             {0, 72, 0, 0x91, 0, 82, 0, 0x5E}},
            {"esc before a sequence is alt", "\x1b\x1b[A", {0, 0x98}},
            {"unknown sequences are dropped", "\x1b[?1;2cx\x1b[200~y\x1b[I", {'x', 'y'}},
            {"overlong numbers are no keys", "\x1b[99999999999999999999~x", {'x'}},
            {"unfinished sequence at the end is esc", "\x1b[1;", {27, '[', '1', ';'}},
            {"latin-1 letter as cp437", "\xc3\xa9", {0x82}},
            {"box drawing as cp437", "\xe2\x95\x94", {0xC9}},
            {"character outside cp437 dropped", "\xe2\x82\xacz", {'z'}},
            {"broken utf-8 dropped", "\xff\xc3z", {'z'}},
        },
        false);
}

// Here the final flag changes what the same bytes mean. ESC O R is F3 on xterm but the keypad's *
// here, and ESC [23~ is F11 there but Shift+F1 here. The numbers for Shift+F1 to Shift+F10 have
// gaps at 27 and 30, so 28 gives 0x58 and 31 gives 0x5A; one fixed offset cannot map them.
TEST(KeyDecodeTest, LinuxConsoleSequences) {
    check(
        {
            {"f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
            {"f6-f10", "\x1b[17~\x1b[21~", {0, 64, 0, 68}},
            {"shift f1-f10 come as f11-f20",
             "\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
             {0, 0x54, 0, 0x55, 0, 0x56, 0, 0x57, 0, 0x58,
              0, 0x59, 0, 0x5A, 0, 0x5B, 0, 0x5C, 0, 0x5D}},
            {"home end ins del", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~", {0, 71, 0, 79, 0, 82, 0, 83}},
            {"keypad 5", "\x1b[G", {0, 76}},
            {"application keypad + - * /", "\x1bOl\x1bOS\x1bOR\x1bOQ", {0, 78, 0, 74, '*', '/'}},
            {"application keypad numlock is no key", "\x1bOP", {}},
            {"arrows", "\x1b[A\x1bOB", {0, 72, 0, 80}},
            {"alt letter",
             "\x1b"
             "a",
             {0, 30}},
        },
        true);
}

// The kitty keyboard protocol with every key as a sequence, event types and
// the text of each key.
TEST(KeyDecodeTest, KittyProtocolKeys) {
    // The fields are key code, then modifiers with an optional event type after a colon, then
    // text. Event 2 is a repeat and counts as a press; event 3 is a release and gives nothing. So
    // ESC [1;2B, ESC [1;1:3B, ESC [1;5:2A yields Down, nothing, Ctrl+Up. In 122;6 the modifiers
    // are 6 - 1 = 5, Shift and Ctrl, and z still becomes 26.
    check(
        {
            {"letter", "\x1b[97u", {'a'}},
            {"shift letter by its text", "\x1b[97;2;65u", {'A'}},
            {"shift letter without text", "\x1b[97;2u", {'A'}},
            {"text outside ascii", "\x1b[233;1;233u", {0x82}},
            {"repeat is a press", "\x1b[97;1:2;97u", {'a'}},
            {"release is no key", "\x1b[97;1:3u", {}},
            {"ctrl letter", "\x1b[97;5u\x1b[122;6u", {1, 26}},
            {"ctrl-c is ctrl-break", "\x1b[99;5u", {-1}},
            {"ctrl-2 and ctrl-[", "\x1b[50;5u\x1b[91;5u", {0, 3, 27}},
            {"alt letter and digit", "\x1b[120;3u\x1b[49;3u", {0, 45, 0, 0x78}},
            {"esc enter tab backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", {27, 13, 9, 8}},
            {"shift tab, ctrl enter", "\x1b[9;2u\x1b[13;5u", {0, 15, 10}},
            {"arrows with event types", "\x1b[1;2B\x1b[1;1:3B\x1b[1;5:2A", {0, 80, 0, 0x8D}},
            {"f3 and f1", "\x1b[13~\x1b[P\x1b[1;2P", {0, 61, 0, 59, 0, 0x54}},
            {"keypad + - 5", "\x1b[57413u\x1b[57412u\x1b[57427u", {0, 78, 0, 74, 0, 76}},
            {"keypad digits and enter", "\x1b[57405u\x1b[57409u\x1b[57414u", {'6', '.', 13}},
            {"keypad arrows", "\x1b[57419u\x1b[57424u", {0, 72, 0, 79}},
            {"modifier and lock keys are no keys", "\x1b[57441;2u\x1b[57358u", {}},
            {"reply to the query is no key", "\x1b[?27u", {}},
        },
        false);
}

// Modifier keys give no code to key_getch, so their presses and releases have to be read from the
// DecodedKey fields instead. The reply to the protocol query is told apart in the same way.
TEST(KeyDecodeTest, KittyProtocolModifiersAndReply) {
    struct Case {
        std::string bytes;
        // Zero when the sequence is no modifier key. In these rows the other values are the key
        // code less 57440: 57441 gives 1 and 57449 gives 9.
        uint8_t mod_key;
        bool released;
        bool reply;
    };
    // A repeated modifier key counts as still down, so released stays false for event type 2. Both
    // replies begin with ESC [? and are consumed whole, but only the one ending in u may set
    // kitty_reply; device attributes must not be taken for it.
    const Case cases[] = {
        {"\x1b[57441;2u", 1, false, false},   // left Shift down
        {"\x1b[57441;1:3u", 1, true, false},  // and up
        {"\x1b[57442;5u", 2, false, false},   // left Control
        {"\x1b[57449;3:2u", 9, false, false}, // right Alt, repeated
        {"\x1b[57447;1:3u", 7, true, false},  // right Shift up
        {"\x1b[?0u", 0, false, true},         {"\x1b[?1;2c", 0, false, false}, // device attributes
        {"\x1b[97u", 0, false, false},
    };
    for (const Case& c : cases) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
        // Not final, yet the whole string must be consumed: a complete sequence is recognised
        // without waiting for more bytes.
        pc::DecodedKey d = pc::decode_key(b, c.bytes.size(), false, false);
        // Leaving out the first byte keeps the raw ESC out of the failure message, where a
        // terminal would act on it.
        EXPECT_EQ(d.consumed, c.bytes.size()) << c.bytes.substr(1);
        EXPECT_EQ(d.mod_key, c.mod_key) << c.bytes.substr(1);
        EXPECT_EQ(d.mod_released, c.released) << c.bytes.substr(1);
        EXPECT_EQ(d.kitty_reply, c.reply) << c.bytes.substr(1);
    }
}

// The steps form one history, and their order matters, as the state left by one is the input of
// the next. Modifier key events tell left from right; the modifier number sent with an ordinary
// key then corrects what was missed. Shift or Ctrl reported without a seen press is added, with
// Shift taken as the right one, and a modifier missing from the number is dropped.
TEST(KeyDecodeTest, KittyProtocolShiftStateFollowsModifierKeys) {
    struct Step {
        std::string bytes;
        uint8_t shift; // the shift-state byte after it
    };
    // The last row shows both corrections at once. Before it Alt and Ctrl are held; its modifier
    // number 2 means Shift alone, so both go and right Shift comes in. In the row before, the 2 of
    // ESC [?1;2c is no modifier number, and the state must stay as it was.
    const Step steps[] = {
        {"\x1b[57441;2u", pc::shift_left},                   // left Shift down
        {"\x1b[57447;2u", pc::shift_left | pc::shift_right}, // right Shift down
        {"\x1b[57441;2:3u", pc::shift_right},                // left Shift up
        {"\x1b[1;2B", pc::shift_right},                      // Shift+Down
        {"\x1b[57447;1:3u", 0},                              // right Shift up
        {"\x1b[1;5A", pc::shift_ctrl},                       // Ctrl not seen pressed
        {"\x1b[97u", 0},                                     // a key without it
        {"\x1b[57449;3u", pc::shift_alt},                    // right Alt down
        {"\x1b[57442;7u", pc::shift_alt | pc::shift_ctrl},   // left Control down
        {"\x1b[?1;2c", pc::shift_alt | pc::shift_ctrl},      // no key
        {"\x1b[98;2;66u", pc::shift_right},                  // Shift not seen pressed
    };
    // Lives outside the loop so that it carries over from step to step. It is not the shift-state
    // byte itself; shift_of_kitty_held makes that from it.
    uint16_t held = 0;
    for (const Step& st : steps) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(st.bytes.data());
        held = pc::kitty_held_after(held, pc::decode_key(b, st.bytes.size(), true, false));
        EXPECT_EQ(pc::shift_of_kitty_held(held), st.shift) << st.bytes.substr(1);
    }
}

// The Linux console's application keypad sends the same for a key whatever
// NumLock says; with NumLock off its digits are the PC's cursor keys.
TEST(KeyDecodeTest, LinuxConsoleKeypadWithNumLockOff) {
    // keypad_cursor is true here and stands for NumLock off. ESC O x is then Up, 0 and 72, instead
    // of the digit 8. Plus, minus and Enter have no cursor meaning and come out the same either
    // way.
    check(
        {
            {"8 4 6 2 are arrows", "\x1bOx\x1bOt\x1bOv\x1bOr", {0, 72, 0, 75, 0, 77, 0, 80}},
            {"7 1 9 3 are home end pgup pgdn",
             "\x1bOw\x1bOq\x1bOy\x1bOs",
             {0, 71, 0, 79, 0, 73, 0, 81}},
            {"0 and . are ins and del", "\x1bOp\x1bOn", {0, 82, 0, 83}},
            {"5 is the centre key", "\x1bOu", {0, 76}},
            {"+ - enter stay", "\x1bOl\x1bOS\x1bOM", {0, 78, 0, 74, 13}},
        },
        true, true);
    // The default for keypad_cursor applies, so three of the byte sequences used above give their
    // characters again.
    check({{"with NumLock on they are digits", "\x1bOx\x1bOp\x1bOn", {'8', '0', '.'}}}, true);
}

// An ESC may be the Esc key or the start of a sequence, and only the caller knows whether more
// bytes can come. Until it says so with the final flag, an unfinished sequence must be left
// untouched.
TEST(KeyDecodeTest, WaitsForTheRestOfASequenceUntilFinal) {
    struct Case {
        std::string bytes;
        // Zero tells the caller to keep the bytes and try again with more of them.
        size_t consumed_waiting; // with more bytes still possible
        // For an unfinished escape sequence this is 1: the ESC alone becomes a key and the bytes
        // behind it are left to be decoded as plain ones. An unfinished UTF-8 character is
        // consumed whole and gives no key.
        size_t consumed_final;
        // The scan code is in the high byte and the character in the low one: Up is 72, or 0x48,
        // with no character, so 0x4800. A word of 0 means that no key came out.
        uint16_t word_final;
    };
    const Case cases[] = {
        {"\x1b", 0, 1, 27},       {"\x1b[", 0, 1, 27},  {"\x1bO", 0, 1, 27},
        {"\x1b[1;5", 0, 1, 27},   {"\x1b[[", 0, 1, 27}, {"\xe2\x95", 0, 2, 0},
        {"\x1b[A", 3, 3, 0x4800},
    };
    for (const Case& c : cases) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(pc::decode_key(b, c.bytes.size(), false, false).consumed, c.consumed_waiting)
            << c.bytes.substr(1);
        pc::DecodedKey d = pc::decode_key(b, c.bytes.size(), true, false);
        EXPECT_EQ(d.consumed, c.consumed_final) << c.bytes.substr(1);
        EXPECT_EQ(d.word, c.word_final) << c.bytes.substr(1);
    }
}

// The shift byte has to come from the key's own bytes. In ESC [1;6B, 6 - 1 = 5 is Shift and Ctrl.
// These sequences do not tell which Shift is down, and the right one is reported. An ESC before a
// letter counts as Alt, and a control byte such as 0x01 as Ctrl.
TEST(KeyDecodeTest, ModifiersComeWithTheKey) {
    struct Case {
        std::string bytes;
        uint8_t shift;
    };
    const Case cases[] = {
        {"\x1b[1;2B", pc::shift_right},
        {"\x1b[1;5B", pc::shift_ctrl},
        {"\x1b[1;6B", pc::shift_ctrl | pc::shift_right},
        {"\x1b[1;3B", pc::shift_alt},
        {"\x1bx", pc::shift_alt},
        {"\x1b[B", 0},
        {"x", 0},
        {"\x01", pc::shift_ctrl},
    };
    for (const Case& c : cases) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
        // The message prints the whole string here, as dropping the first byte would leave nothing
        // of the one-byte rows.
        EXPECT_EQ(pc::decode_key(b, c.bytes.size(), true, false).shift, c.shift) << c.bytes;
    }
}

// The console reports a general bit and separate side bits. Shift keeps its side, with the general
// bit taken as the right one, while both Ctrl sides become one bit and AltGr counts as Alt. 0x1D
// has bits 0, 2, 3 and 4 set: right Shift, Ctrl, Alt and left Shift.
TEST(KeyDecodeTest, LinuxConsoleShiftState) {
    struct Case {
        uint8_t kg; // bits: 0 Shift, 1 AltGr, 2 Ctrl, 3 Alt, 4 ShiftL, 5 ShiftR, 6 CtrlL, 7 CtrlR
        uint8_t shift;
    };
    const Case cases[] = {
        {0x00, 0},
        {0x01, pc::shift_right},
        {0x10, pc::shift_left},
        {0x20, pc::shift_right},
        {0x30, pc::shift_left | pc::shift_right},
        {0x04, pc::shift_ctrl},
        {0x40, pc::shift_ctrl},
        {0x80, pc::shift_ctrl},
        {0x08, pc::shift_alt},
        {0x02, pc::shift_alt},
        {0x1D, pc::shift_left | pc::shift_right | pc::shift_ctrl | pc::shift_alt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::shift_of_console_state(c.kg), c.shift) << int(c.kg);
}

// Going from byte to glyph and back proves the upper half one-to-one: if two of these bytes shared
// a glyph, one of them would come back as the other.
TEST(Cp437Test, GlyphTableIsOneToOneAndRoundTrips) {
    for (int i = 0x80; i < 0x100; i++)
        EXPECT_EQ(pc::cp437_from_unicode(pc::cp437_glyphs[i]), i) << i;
    // Stops before 0x7F, whose glyph is the house and not the control character. The low half is
    // checked in one direction only, since 0x00 and 0x20 both show a space.
    for (int i = 0x20; i < 0x7F; i++)
        EXPECT_EQ(pc::cp437_glyphs[i], static_cast<char32_t>(i));
    struct Case {
        int byte;
        char32_t glyph;
    };
    const Case cases[] = {{0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'},
                          {0xBA, U'║'}, {0xB0, U'░'}, {0xDB, U'█'}, {0x01, U'☺'}, {0x7F, U'⌂'},
                          {0xE1, U'ß'}, {0x9E, U'₧'}, {0x00, U' '}};
    for (const Case& c : cases)
        EXPECT_EQ(pc::cp437_glyphs[c.byte], c.glyph) << c.byte;
}

} // namespace
