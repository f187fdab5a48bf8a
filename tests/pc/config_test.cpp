// pc.cfg: `key = value` lines, comments, case, numbers in C notation.
#include <gtest/gtest.h>

#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/pc.h"

namespace {

TEST(ConfigTest, LoadsKeyValueLines) {
    harness::HeadlessPc hpc;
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
    const Case cases[] = {{"midi", "none"},    {"mpu401", "330,2"},
                          {"MPU401", "330,2"}, {"lpt1", "|lp -d office"},
                          {"missing", "dflt"}, {"no equals sign here", "dflt"}};
    for (const Case& c : cases)
        EXPECT_EQ(pc::cfg_get(c.key, "dflt"), c.want) << c.key;
    EXPECT_EQ(pc::cfg_get_long("irq", -1), 10);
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
