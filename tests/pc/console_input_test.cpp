// The console's echoed number input: what is echoed, the value read, and the
// key that ended the number pushed back for the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/console.h"
#include "pc/keyboard.h"

namespace {

using harness::HeadlessPc;

// Feeds keys to the console's three number readers on a headless PC and compares four things: the
// reader's result, the value, the echo on the screen and the keys left over. Each table row picks
// its reader by this enum, and a fresh PC gets the row's keys before the reader runs inside run().
// The leftover keys are read last, because the key that ends a number has to be still there for
// the caller.
enum class Read { hex, decimal, real };

struct NumberCase {
    const char* name;
    Read read;
    std::string keys;
    int ext_after; // an extended key after the keys, or 0
    int result;
    // A double holds the values of all three readers exactly here; it is compared only when result
    // is nonzero.
    double value;
    std::string echo;
    std::vector<int> next; // what the following reads give
};

TEST(ConsoleInputTest, NumberReads) {
    // In "12\b3" the backspace takes the 2 away from both number and echo, leaving 13. 2147483648
    // is 2^31, one more than a signed 32-bit number holds, so it reads as -2147483648 while the
    // echo keeps the typed digits.
    const std::vector<NumberCase> cases = {
        {"hex", Read::hex, "1f\r", 0, 1, 0x1F, "1f", {13}},
        {"hex upper", Read::hex, "FFFF\r", 0, 1, 0xFFFF, "FFFF", {13}},
        {"hex ended by a letter", Read::hex, "aG", 0, 1, 0xA, "a", {'G'}},
        {"hex nothing typed", Read::hex, "\r", 0, 0, 0, "", {13}},
        {"decimal negative", Read::decimal, "-123\r", 0, 1, -123, "-123", {13}},
        {"decimal backspace", Read::decimal, "12\b3\r", 0, 1, 13, "13", {13}},
        {"decimal backspace past start", Read::decimal, "\b\b5\r", 0, 1, 5, "5", {13}},
        {"decimal leading blanks", Read::decimal, "  7\r", 0, 1, 7, "7", {13}},
        {"decimal sign only", Read::decimal, "-\r", 0, 0, 0, "-", {13}},
        {"decimal stray letter", Read::decimal, "x1\r", 0, 0, 0, "", {'x', '1'}},
        {"decimal second sign ends", Read::decimal, "4-\r", 0, 1, 4, "4", {'-'}},
        {"decimal wraps at 32 bits",
         Read::decimal,
         "2147483648\r",
         0,
         1,
         -2147483648.0,
         "2147483648",
         {13}},
        {"decimal ended by an extended key", Read::decimal, "12", 0x48, 1, 12, "12", {0, 0x48}},
        {"real", Read::real, "3.25\r", 0, 1, 3.25, "3.25", {13}},
        {"real exponent", Read::real, "1e3\r", 0, 1, 1000, "1e3", {13}},
        {"real negative fraction", Read::real, "-.5\r", 0, 1, -0.5, "-.5", {13}},
        {"real second point ends", Read::real, "1.5.", 0, 1, 1.5, "1.5", {'.'}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPc pc;
        pc.keys(c.keys);
        if (c.ext_after) pc.ext(c.ext_after);
        int result = 0;
        double value = 0;
        int status = pc.run([&] {
            if (c.read == Read::hex) {
                unsigned v = 0;
                result = pc::con_scan_hex(&v);
                value = v;
            } else if (c.read == Read::decimal) {
                long v = 0;
                result = pc::con_scan_long(&v);
                value = static_cast<double>(v);
            } else {
                result = pc::con_scan_double(&value);
            }
        });
        // The body has to end by returning; another status would mean that the program stopped
        // inside the reader.
        EXPECT_EQ(status, HeadlessPc::returned);
        EXPECT_EQ(result, c.result);
        if (c.result) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
        EXPECT_EQ(pc.row_trimmed(1), c.echo);
        // An extended key takes two reads, 0 and then its code, so the row with 0x48 lists both.
        for (int want : c.next)
            EXPECT_EQ(pc::key_getch(), want);
    }
}

} // namespace
