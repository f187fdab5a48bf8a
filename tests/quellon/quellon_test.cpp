// QUELLON on the headless PC: the option from the argument or the menu, the
// printer's status, and the bytes that reach the printer's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "pc/config.h"
#include "pc/printer.h"
#include "quellon/quellon.h"

namespace {

// What one run leaves behind. The printed text is the whole LPT1.TXT, so it also holds earlier
// runs' bytes unless the test empties the file first.
struct Outcome {
    int status;
    std::string printed; // what reached LPT1
    uint64_t took_us;
};

class Quellon : public ::testing::Test {
  protected:
    harness::HeadlessPc hp;
    // The status is set through pc:: and not through hp, so it is put back to -1 here to keep one
    // test's printer from reaching the next.
    void TearDown() override { pc::set_printer_status(0, -1); }

    // args: the arguments after the program's name; keys: the menu's key.
    Outcome run(std::vector<std::string> args, const std::string& keys, int printer) {
        pc::set_printer_status(0, printer);
        hp.keys(keys);
        // The name takes argv[0], so {"7abc"} runs with argc 2 and {} with argc 1, which brings up
        // the menu.
        args.insert(args.begin(), "QUELLON");
        // The pointers lead into the strings of args, so they are gathered after the insert, which
        // may move those strings. args must then stay unchanged until the run is over.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // Stays -1 when the program does not return, so the callers' status checks fail as well.
        int result = -1;
        uint64_t start = hp.now_us();
        int end = hp.run([&] { result = quellon_main(int(args.size()), argv.data()); });
        EXPECT_EQ(end, harness::HeadlessPc::returned) << hp.end_reason();
        return {result, hp.read_file("LPT1.TXT"), hp.now_us() - start};
    }
};

const char* const seq7 = "\033(8U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a10L";

} // namespace

TEST_F(Quellon, TheTenSequences) {
    // Written out here and not taken from pcl_options, so that a changed table entry fails the
    // test. The index is the option's digit.
    const char* expected[quellon_options] = {
        "\033E",
        "\033(10U\033(s0p10.00h12.0v0s0b3T\033&l6D\033&a00L",
        "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a00L",
        "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a10L",
        "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l6D\033&a00L",
        "\033(8U\033(s0p10.00h12.0v0s0b3T\033&l6D\033&a00L",
        "\033(8U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a00L",
        seq7,
        "\033(10U\033(s0p16.67h08.5v0s0b3T\033&l6.00C\033&a00L",
        "\033(10U\033(s0p16.67h08.5v0s0b3T\033&l6.00C\033&a15L",
    };
    std::string all;
    for (int i = 0; i < quellon_options; i++) {
        EXPECT_STREQ(pcl_options[i].sequence, expected[i]) << i;
        Outcome o = run({std::string(1, char('0' + i))}, "", printer_ready);
        EXPECT_EQ(o.status, 0);
        all += expected[i];
        // The printer is a file appended to: each run adds its sequence.
        EXPECT_EQ(o.printed, all) << i;
    }
}

TEST_F(Quellon, MenuShowsTheRows) {
    // The single key 7 is enough to choose: no Enter follows it in the script.
    Outcome o = run({}, "7", printer_ready);
    EXPECT_EQ(o.printed, seq7);
    EXPECT_TRUE(hp.screen_has(" Opt Lns/ Strt Char/ Symb CPI  Pts Style Weight  Name      Notes"));
    EXPECT_TRUE(hp.screen_has("     Page Col  Page"));
    EXPECT_TRUE(hp.screen_has("  0 - RESET"));
    EXPECT_TRUE(
        hp.screen_has("  9 - 80  15   117   PC-8 16.67 8.5  uprt  medium Line Prt  8.0 LPI"));
    EXPECT_TRUE(hp.screen_has("Enter = No Action"));
}

// Option source by status: the bytes sent, the text shown, the pause.
TEST_F(Quellon, OptionAndPrinterStatus) {
    struct Source {
        const char* what;
        std::vector<std::string> args;
        std::string keys;
        char option; // 0: not a valid option
        bool menu;
    };
    // Only an argument's first character counts, so "7abc" is option 7. With two arguments both
    // are ignored: {"1", "2"} with key 5 gives option 5.
    const Source sources[] = {
        {"argument 7abc", {"7abc"}, "", '7', false},
        {"argument 0", {"0"}, "", '0', false},
        {"menu 3", {}, "3", '3', true},
        {"menu 0", {}, "0", '0', true},
        {"two arguments: the menu", {"1", "2"}, "5", '5', true},
        {"menu Enter", {}, "\r", 0, true},
        {"menu letter", {}, "x", 0, true},
        {"argument letter", {"a"}, "", 0, false},
        {"empty argument", {""}, "", 0, false},
    };
    struct Status {
        int status;
        const char* text; // the status's own message, or null
    };
    // The messages end in the status as lower-case hex without a leading zero: 0xC8 shows "c8" and
    // 0x08 shows "8". A null text means that none of the listed messages may appear.
    const Status statuses[] = {
        {0x90, nullptr},
        {0x10, nullptr},
        {0xC8, "Printer Power OFF! Status c8"},
        {0x30, "Printer Power OFF! Status 30"},
        {0x08, "Printer Off Line! Status 8"},
        {0x28, "No Paper In Printer! Status 28"},
        {0xD0, nullptr},
    };
    for (const Source& s : sources) {
        for (const Status& st : statuses) {
            SCOPED_TRACE(std::string(s.what) + " status " + std::to_string(st.status));
            hp.reset();
            // The printer's file is appended to, so it is emptied to make o.printed this run's
            // bytes alone.
            hp.write_file("LPT1.TXT", "");
            Outcome o = run(s.args, s.keys, st.status);
            EXPECT_EQ(o.status, 0);
            // An option of 0 (the number, not the character '0') makes this false, and then the
            // table index s.option - '0' below is never evaluated.
            bool sent = s.option && st.status == printer_ready;
            EXPECT_EQ(o.printed, sent ? pcl_options[s.option - '0'].sequence : "");
            // Exactly one outcome holds in each run: the option is invalid, or it is valid but
            // held back by the status, or it is sent. Of the sent ones only option 0 is announced
            // on the screen.
            EXPECT_EQ(hp.screen_has("Invalid Option - No Action!"), s.option == 0);
            EXPECT_EQ(hp.screen_has("Printer Reset!"), sent && s.option == '0');
            EXPECT_EQ(hp.screen_has("Quellon: No action!"), s.option && !sent);
            for (const Status& other : statuses) {
                if (!other.text) continue;
                // Comparing pointers is enough, because each text stands once in the table and all
                // differ. An invalid option must show no status message at all, whatever the
                // printer reports.
                EXPECT_EQ(hp.screen_has(other.text), s.option && other.text == st.text)
                    << other.text;
            }
            // A second's pause for an invalid option, or after a message from the menu.
            bool pause = s.option == 0 || (s.menu && (!sent || s.option == '0'));
            // For example, menu 3 pauses at status 0x08 but not when its bytes are sent, menu 0
            // pauses either way, and a valid option given as an argument does not pause.
            EXPECT_EQ(o.took_us >= 1000000, pause) << o.took_us;
        }
    }
}

TEST_F(Quellon, PrinterMappedByTheConfiguration) {
    pc::cfg_set("lpt1", "LASER.PRN");
    Outcome o = run({"9"}, "", -1); // a file counts as ready
    EXPECT_EQ(o.status, 0);
    // Outcome reads LPT1.TXT only, so the mapped file is read here by its own name.
    EXPECT_EQ(hp.read_file("LASER.PRN"), "\033(10U\033(s0p16.67h08.5v0s0b3T\033&l6.00C\033&a15L");
}

TEST_F(Quellon, PrinterThatCannotBeReachedIsReported) {
    // The test creates no such folder, so the file cannot be opened although the status says
    // ready. The program must then return 1, unlike the runs held back by a status, which return
    // 0.
    pc::cfg_set("lpt1", "NOWHERE/SUB/LASER.PRN");
    Outcome o = run({"1"}, "", printer_ready);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(hp.screen_has("Printer not reached, nothing sent!"));
    EXPECT_FALSE(hp.screen_has("Printer Reset!"));
}
