// Start-up: tavro.par or its defaults, the banner of each interface kind, the
// main screen's fixed texts, the fatal missing screen file, and BRISTAN.
#include "scenario/scenario.h"

#include <cstring>

#include "editions/editions.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "app/main.h"
#include "shell/params.h"

namespace {

using harness::HeadlessPc;
using scenario::bg;
using scenario::Scenario;

TEST_F(Scenario, WithoutParFileTheDefaultsAreAnnouncedThenTheDefaultBanner) {
    pc.keys(" ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("No Setup file ->  tavro.par"));
    EXPECT_TRUE(shown("Defaults Will Be Used!! [Any Key]"));
    EXPECT_TRUE(
        pc.screen_has("     Configured for Full MPU 401 Compatibility (Address 330, IRQ 2)"));
    // The banner is written in the main colours of the defaults, text 14 on 1.
    int r = pc.find_row("PRESS ANY KEY TO CONTINUE");
    ASSERT_GT(r, 0);
    EXPECT_EQ(pc.attr(30, r), 0x1E);
}

TEST_F(Scenario, WithParFileNoMessageAndItsValuesStand) {
    write_par({{1, 2}, {2, 7}});
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("No Setup file"));
    int r = pc.find_row("PRESS ANY KEY TO CONTINUE");
    ASSERT_GT(r, 0);
    EXPECT_EQ(pc.attr(30, r), 0x27);
}

struct BannerCase {
    int32_t kind, loc, irq, midiator, sb_loc, sb_irq;
    const char* line;
    bool credit;
};

TEST_F(Scenario, BannerNamesTheConfiguredInterface) {
    const BannerCase cases[] = {
        {0, 0x330, 2, 1101, 0x220, 2,
         "     Configured for Full MPU 401 Compatibility (Address 330, IRQ 2)", true},
        {1, 0x330, 2, 1101, 0x220, 2, "                  Configured for Yamaha C1", true},
        {2, 0x330, 2, 2114, 0x220, 2,
         "      Configured for KEY Electronics MIDIator Model 114 on COM2", true},
        {3, 0xA20, 3, 1101, 0x220, 2,
         "      Configured for IBM Music Feature Card (Address a20, IRQ 3)", false},
        {4, 0x300, 9, 1101, 0x220, 2,
         "     Configured for MPU401 `UART Only' Mode (Address 300, IRQ 9)", false},
        {5, 0x330, 2, 1101, 0x240, 7,
         "     Configured for Sound Blaster 1.5 & Earlier (Address 240, IRQ 7)", false},
        {6, 0x330, 2, 1101, 0x220, 5,
         "    Configured for Sound Blaster 2.0+ UART Mode (Address 220, IRQ 5)", false},
        {7, 0x330, 9, 1101, 0x220, 5,
         " Configured: SBC or Clone w MPU UART (SBCadr 220,SBCi 5,MPUadr 330,MPUi 9)", false},
        {8, 0x330, 2, 1101, 0x220, 2,
         "      Configured for Media Vision PAS16 etc.  (Auto detect IRQ)", false},
        {9, 0x310, 2, 1101, 0x220, 2, "               Configured: MPU Polled UART (MPUadr 310)",
         false},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.kind);
        restart();
        write_par({{12, c.kind},
                   {13, c.loc},
                   {14, c.irq},
                   {15, c.midiator},
                   {20, c.sb_loc},
                   {21, c.sb_irq}});
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        int r = pc.find_row("Configured");
        ASSERT_GT(r, 0);
        EXPECT_EQ(pc.row_trimmed(r), c.line);
        // One credit line follows for the kinds whose code uses a firm's toolkit.
        EXPECT_EQ(!pc.row_trimmed(r + 1).empty(), c.credit);
        EXPECT_EQ(pc.find_row("PRESS ANY KEY TO CONTINUE"), r + (c.credit ? 3 : 2));
        EXPECT_TRUE(pc.screen_has("LIBRARIAN/EDITOR FOR ORMELAND 1000/1200 SERIES"));
        EXPECT_EQ(pc.row(r - 2).substr(0, 2), "  ");
        EXPECT_NE(pc.row(r - 2).find("(Rev. 4.3.9)"), std::string::npos);
    }
}

TEST_F(Scenario, MainScreenFixedTextsStandInTheirPlaces) {
    midi_off();
    pc.keys(" ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    struct Place {
        int x, y;
        const char* text;
    };
    const Place places[] = {
        {2, 1, " TAVRO  "},
        {12, 1, "  NEW   "},
        {22, 1, " FRONT  "},
        {31, 1, " EXPD/KBD "},
        {42, 1, " GET   "},
        {52, 1, " PUT   "},
        {61, 1, " UTILITY "},
        {72, 1, "  QUIT  "},
        {37, 4, " SELECT "},
        {37, 6, "  COPY  "},
        {37, 8, "  MORE  "},
        {2, 2, " EDITOR "},
        {32, 2, "  OPEN  "},
        {32, 18, " PC Memory "},
        {32, 24, "    Rev 4.3.9"},
        {32, 20, "     MIDI OFF"},
        {32, 15, "------------------"},
    };
    for (const Place& p : places)
        EXPECT_EQ(pc.row(p.y).substr(p.x - 1, std::strlen(p.text)), p.text) << p.text;
    // The cursor item EXPD/KBD is highlighted; MIDI OFF blinks; the RAM bar
    // of a closed instrument has no shade cells.
    EXPECT_NE(pc.attr(33, 1), pc.attr(13, 1));
    EXPECT_TRUE(pc.attr(40, 20) & pc::attr_blink);
    EXPECT_EQ(pc.ch(50, 15), 0xB3);
    // The screen file stands below, in the main colours.
    EXPECT_TRUE(pc.screen_has("DEVICE OBJECTS"));
    EXPECT_EQ(bg(pc.attr(5, 14)), 1);
}

TEST_F(Scenario, DiagnosticModeAsksForTheLogAndEndsWhenItCannotBeOpened) {
    write_par({{0, diagnostic_mode}, {13, 0x300}});
    pc.keys(" yyQ:\\LOG.TXT\r ");
    EXPECT_EQ(run_tavro(), 1);
    EXPECT_TRUE(shown("Log Memory Allocate and Memory Free Activity [N/Y] ?"));
    EXPECT_TRUE(shown("File Open error"));
    EXPECT_TRUE(shown("The allocation log could not be opened."));

    restart();
    write_par({{0, diagnostic_mode}, {13, 0x300}});
    pc.keys(" yyLOG.TXT\rn   ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(pc.file_exists("LOG.TXT") || pc.file_exists("log.txt"));
    EXPECT_TRUE(pc.screen_has(" PC Memory "));
}

// The allocation log opens and closes PRN for every event; with the printer
// mapped to a command the events of the start make one print job, as one
// printout on DOS.
TEST_F(Scenario, TheAllocationLogOnAPrinterCommandIsOneJob) {
    pc.write_file("pc.cfg", "lpt1 = |cat >> jobs.txt; echo END >> jobs.txt\n");
    restart();
    write_par({{0, diagnostic_mode}, {13, 0x300}});
    pc.keys(" yny   ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(pc.screen_has(" PC Memory "));
    std::string jobs = pc.read_file("jobs.txt");
    size_t events = 0, ends = 0;
    for (size_t at = jobs.find("Allocate"); at != std::string::npos;
         at = jobs.find("Allocate", at + 1))
        events++;
    for (size_t at = jobs.find("END\n"); at != std::string::npos; at = jobs.find("END\n", at + 1))
        ends++;
    EXPECT_GT(events, 10u) << jobs;
    EXPECT_EQ(ends, 1u) << jobs;
    EXPECT_EQ(jobs.substr(jobs.size() - 4), "END\n");
}

// Before the banner each mistake of pc.cfg is named on a screen of its own
// (file, line, what is wrong) and waits for one key; a MIDI device that
// cannot be opened comes with the system's error and the devices there are,
// and the PC goes on with the wire none, so the instrument does not answer.
TEST_F(Scenario, MistakesInPcCfgAreNamedBeforeTheBanner) {
    pc.write_file("pc.cfg", "midi = /dev/tavro-no-such-midi\n"
                            "mpu = 330,2\n"
                            "mpu401 = 330,99\n");
    restart();
    write_par({});
    pc.keys("abc E0\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    const char* said[] = {
        "pc.cfg line 2: unknown key 'mpu'",
        "pc.cfg line 3: mpu401 = 330,99: IRQ 99 is not 0 to 15",
        "pc.cfg line 1: midi = /dev/tavro-no-such-midi cannot be opened",
    };
    const scenario::Frame* banner = first_frame_with("PRESS ANY KEY TO CONTINUE");
    ASSERT_NE(banner, nullptr);
    for (const char* text : said) {
        EXPECT_EQ(showings(text), 1) << text;
        const scenario::Frame* f = first_frame_with(text);
        ASSERT_NE(f, nullptr) << text;
        EXPECT_LT(f, banner) << text << " comes before the banner";
        EXPECT_TRUE(f->has("Press any key")) << text;
    }
    const scenario::Frame* device = first_frame_with(said[2]);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->has("No such file or directory")) << device->text();
    EXPECT_TRUE(device->has("Raw MIDI devices here: ")) << device->text();
    EXPECT_TRUE(device->has("Serial ports here: ")) << device->text();
    EXPECT_TRUE(device->has("the MIDI wire is none")) << device->text();
    // The card is there without its interrupt line and the wire leads nowhere.
    EXPECT_FALSE(pc.screen_has("MPU401 MIDI ON"));
    EXPECT_TRUE(shown("All MIDI operations are disabled!"));
}

TEST_F(Scenario, AGoodPcCfgNamesNothing) {
    pc.write_file("pc.cfg", "# the PC\nmidi = sim\nmpu401 = 330,2\n");
    restart();
    write_par({});
    pc.keys(" ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("pc.cfg line"));
    EXPECT_TRUE(pc.screen_has("MPU401 MIDI ON"));
}

TEST_F(Scenario, WithoutRoomForTheObjectBufferTheProgramSaysSoAndEnds) {
    midi_off();
    pc.keys(" ");
    EXPECT_EQ(run_body([] {
                  pc::set_far_budget(20000);
                  tavro_main(tavro_edition);
              }),
              1);
    EXPECT_TRUE(shown("Not enough memory for the 32000-byte object buffer!"));
    EXPECT_FALSE(shown("PRESS ANY KEY TO CONTINUE"));
}

TEST_F(Scenario, MissingMainScreenFileEndsThroughErrorAbort) {
    midi_off();
    std::remove(pc.host_path("tavrom.scr").c_str());
    pc.keys("  ");
    EXPECT_EQ(run_tavro(), 3);
    EXPECT_TRUE(shown("FOPEN Error, file tavrom.scr not opened!!"));
    EXPECT_TRUE(shown("Error reading screen file"));
    EXPECT_TRUE(shown("Program Will Be ABORTED!! [Any Key]"));
}

TEST_F(Scenario, BristanHasItsBannerABlankFirstItemAndNoEditor) {
    midi_off();
    EXPECT_EQ(run_bristan(), HeadlessPc::script_ended);
    int r = pc.find_row("LIBRARIAN FOR ORMELAND");
    ASSERT_GT(r, 0);
    EXPECT_EQ(pc.row_trimmed(r),
              "     LIBRARIAN FOR ORMELAND 1000/1000+/1200 SERIES EXPANDERS AND KEYBOARDS");
    EXPECT_EQ(pc.row(r + 1).substr(0, 6), "     T");

    restart();
    midi_off();
    pc.keys(" ");
    pc.ext(0x47); // Home: item 0, which has no hot key
    pc.keys("\r");
    EXPECT_EQ(run_bristan(), HeadlessPc::script_ended);
    EXPECT_EQ(pc.row(1).substr(1, 8), "        ");
    EXPECT_EQ(pc.row(2).substr(1, 8), "        ");
    EXPECT_TRUE(pc.screen_has("BRISTAN  Librarian"));
    EXPECT_TRUE(pc.screen_has("  OPEN  "));
    // Item 0 painted the screen again and nothing more.
    EXPECT_EQ(showings("PARAMETER CHANGE"), 0);
    EXPECT_EQ(pc.row(1).substr(30, 10), " EXPD/KBD ");
}

} // namespace
