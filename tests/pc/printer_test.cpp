// BIOS printer status of the mapped printers.
#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/printer.h"
#include <gtest/gtest.h>

namespace {

TEST(PrinterTest, StatusOfEachKindOfMapping) {
    harness::HeadlessPc pc;
    struct Case {
        const char* mapping;
        uint8_t status;
    } cases[] = {
        {"", 0x90},             // LPT1.TXT
        {"out.prn", 0x90},      // a file
        {"|lp -d x", 0x90},     // a command
        {"/dev/null", 0x90},    // a device without the printer ioctl takes bytes
        {"/dev/lp-none", 0x09}, // no such port: I/O error and time-out
    };
    for (const Case& c : cases) {
        pc::cfg_set("lpt1", c.mapping);
        EXPECT_EQ(pc::bios_printer_status(0), c.status) << c.mapping;
    }
    EXPECT_EQ(pc::bios_printer_status(1), 0x90);
    EXPECT_EQ(pc::bios_printer_status(5), 0x09);
}

TEST(PrinterTest, TestOverrideUntilCleared) {
    harness::HeadlessPc pc;
    pc::set_printer_status(0, 0x30); // out of paper
    EXPECT_EQ(pc::bios_printer_status(0), 0x30);
    EXPECT_EQ(pc::bios_printer_status(1), 0x90);
    pc::set_printer_status(0, -1);
    EXPECT_EQ(pc::bios_printer_status(0), 0x90);
    pc::set_printer_status(1, 0x18);
    pc.reset();
    EXPECT_EQ(pc::bios_printer_status(1), 0x90);
}

} // namespace
