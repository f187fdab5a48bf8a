// The utility screen reached from the main menu: an object read from the open
// instrument comes back to the memory list, and the song converter started
// from Bld Sng leaves a song file that GET loads.
#include "scenario/scenario.h"

#include <filesystem>

#include "scenario/tav_file.h"
#include "app/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;
using scenario::tav_object;

TEST_F(Scenario, ObjectReadInTheUtilityJoinsTheMemoryList) {
    write_par({});
    pc.keys(" \r0\r"); // the instrument opened
    // Load Ob: program 10; the dump's Esc checks take keys as they come, so
    // spare x's follow (the menu ignores what is left of them).
    pc.keys("uL80\r10\rxxxxxxxxQa");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("TYPE Pr[80],   ID  10   Size  324   Name     Bright Piano"));
    EXPECT_TRUE(shown("****Single Object Returned****"));
    EXPECT_FALSE(shown("NOTICE: You must re-open the Expander!"));
    EXPECT_EQ(pc.row(5).substr(50, 8), " Pr  10 ");
    EXPECT_EQ(pc.row(2).substr(31, 8), " CLOSE  ") << "the instrument stays open";
    EXPECT_EQ(shell.device_id, 0);
}

TEST_F(Scenario, TheConverterLeavesASongThatGetLoads) {
    midi_off();
    pc.write_file("DEMO.BIN", tav_object(91, 1, "Converted", 40) + std::string(8, '\0'));
    pc.write_file("MADRIGO", "#!/bin/sh\n[ \"$1\" = /q ] && cp DEMO.BIN SONG.TAV\n");
    std::filesystem::permissions(pc.host_path("MADRIGO"), std::filesystem::perms::owner_all);
    pc.keys(" uBQgSONG\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(pc.file_exists("SONG.TAV"));
    EXPECT_FALSE(shown("trying to run"));
    EXPECT_FALSE(shown("Correct File ?")) << "a song file has no information header";
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Sg   1 ");
}

TEST_F(Scenario, AConverterThatEndedWithAStatusSaysItRan) {
    midi_off();
    // MADRIGO ends so when its output cannot be created (nodir\out).
    pc.write_file("MADRIGO", "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(pc.host_path("MADRIGO"), std::filesystem::perms::owner_all);
    pc.keys(" uB Q");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("C:\\MADRIGO ended with status 1"));
    EXPECT_TRUE(shown("Any Key to Continue."));
    EXPECT_FALSE(shown("trying to run"));
    EXPECT_FALSE(shown("Error 0"));
    EXPECT_EQ(pc.keys_left(), 0);
}

} // namespace
