// pc.cfg: `key = value` lines, comments, case, numbers in C notation.
#include <gtest/gtest.h>

#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/pc.h"

namespace {

// Writes a pc.cfg into a headless PC's folder, boots it and checks what the lookups give. The boot
// reads the file, so write_file has to come before reset(). After it, cfg_get and cfg_get_long
// answer from the settings, falling back to the caller's default, and cfg_mistakes holds the
// complaints about the lines read. cfg_set changes a setting without the file, and the next boot
// drops it.
TEST(ConfigTest, LoadsKeyValueLines) {
    harness::HeadlessPc hpc;
    // midi stands twice, and the later line wins. That line ends in CR LF, so the wanted "none"
    // also shows that the CR is no part of the value.
    hpc.write_file("pc.cfg", "# the PC's settings\n"
                             "midi = loop\n"
                             "  MPU401=330,2   # card\n"
                             "lpt1 = |lp -d office\n"
                             "no equals sign here\n"
                             " = no key\n"
                             "irq = 0x0A\n"
                             "count = 12x\n"
                             "midi = none\r\n");
    hpc.reset(); // boots again, reading the folder's pc.cfg
    struct Case {
        const char* key;
        const char* want;
    };
    // The MPU401 line gives "330,2" under either case of its key: the outer blanks and the #
    // comment are cut off.
    const Case cases[] = {{"midi", "none"},    {"mpu401", "330,2"},
                          {"MPU401", "330,2"}, {"lpt1", "|lp -d office"},
                          {"missing", "dflt"}, {"no equals sign here", "dflt"}};
    for (const Case& c : cases)
        EXPECT_EQ(pc::cfg_get(c.key, "dflt"), c.want) << c.key;
    EXPECT_EQ(pc::cfg_get_long("irq", -1), 10);
    // "12x" starts with digits, but the whole value has to be a number, so the default comes back
    // and not 12.
    EXPECT_EQ(pc::cfg_get_long("count", -1), -1) << "not a number";
    EXPECT_EQ(pc::cfg_get_long("missing", 7), 7);
}

TEST(ConfigTest, SetOverridesAndBootForgets) {
    harness::HeadlessPc hpc;
    pc::cfg_set(" Wire ", " sim ");
    EXPECT_EQ(pc::cfg_get("wire", ""), "sim");
    hpc.reset();
    EXPECT_EQ(pc::cfg_get("wire", "gone"), "gone");
}

} // namespace

namespace {

// Each line of pc.cfg is checked as it is read: the mistake names the line
// and what is wrong with it; a good line names nothing.
TEST(ConfigTest, EveryMistakeIsNamedWithItsLine) {
    struct Case {
        const char* line;
        const char* mistake; // nullptr: a good line
    };
    // A mistake is looked for anywhere in the message, so an entry may give just a part of it.
    const Case cases[] = {
        {"midi = sim", nullptr},
        {"midi = /dev/snd/midiC1D0", nullptr}, // opening it is the wire's matter
        {"mpu401 = 330,2", nullptr},
        {"mpu401 = 330,none", nullptr},
        {"mpu401 = none", nullptr},
        {"sblaster = 220,5,2.01", nullptr},
        {"midiator = 1,103", nullptr},
        {"c1 = yes", nullptr},
        {"lpt1 = |lp", nullptr},
        {"prn = lpt2", nullptr},
        {"mpu401 = 330,99", "mpu401 = 330,99: IRQ 99 is not 0 to 15"},
        {"mpu401 = xyz,2", "mpu401 = xyz,2: the address 'xyz' is no hex port address"},
        {"mpu401 = 330,2,7", "mpu401 = 330,2,7: too many values"},
        {"sblaster = 220,5,two", "the DSP version 'two' is not major.minor"},
        {"com1 = 3F8,16", "com1 = 3F8,16: IRQ 16 is not 0 to 15"},
        {"midiator = 3", "midiator = 3: the COM port '3' is not 1 or 2"},
        {"mediavision = maybe", "mediavision = maybe: 'maybe' is neither yes nor none"},
        {"midi =", "midi = : no wire named"},
        {"lpt2 = ", "lpt2 = : no file, device or |command named"},
        {"mpu = 330,2", "unknown key 'mpu'"},
        {"just words", "'just words' is no `key = value` line"},
        {" = 5", "no key before '='"},
    };
    for (const Case& c : cases) {
        harness::HeadlessPc hpc;
        hpc.write_file("pc.cfg", std::string("# settings\n") + c.line + "\n");
        hpc.reset();
        const std::vector<std::string>& m = pc::cfg_mistakes();
        if (!c.mistake) {
            EXPECT_TRUE(m.empty()) << c.line << ": " << (m.empty() ? "" : m[0]);
            continue;
        }
        ASSERT_EQ(m.size(), 1u) << c.line;
        // rfind with start 0 can match at position 0 alone, which makes this a test of the prefix.
        EXPECT_EQ(m[0].rfind("pc.cfg line 2: ", 0), 0u) << m[0];
        EXPECT_NE(m[0].find(c.mistake), std::string::npos) << m[0];
    }
}

} // namespace
