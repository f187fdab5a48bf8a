// UTILITY on the main screen: the one object the utility hands back joins the
// memory list or replaces it, and a changed instrument must be opened again.
#include "scenario/scenario.h"

#include "scenario/tav_file.h"
#include "app/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;
using scenario::tav_object;

// The first key after the quit from the utility decides what happens to the returned object: here
// a adds it to the memory list, while the next test answers r to replace the list and Enter to
// leave it alone.
TEST_F(Scenario, UtilityReturnsOneObjectThatIsAddedToMemory) {
    midi_off();
    // The eight zero bytes come once, after the last object: BANK.TAV below holds two objects and
    // a single run of them.
    pc.write_file("ONE.TAV", tav_object(80, 7, "Lead", 40) + std::string(8, '\0'));
    pc.keys(" ugONE\rqa");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("****Single Object Returned****"));
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   7 ");
}

// Both runs load the same two files and differ in the last key alone, so the answer is what makes
// the lists differ.
TEST_F(Scenario, UtilityObjectReplacesTheMemoryListOrIsLeftAlone) {
    midi_off();
    pc.write_file("BANK.TAV", tav_object(80, 1, "Piano One", 40) +
                                  tav_object(80, 2, "Piano Two", 40) + std::string(8, '\0'));
    pc.write_file("ONE.TAV", tav_object(80, 7, "Lead", 40) + std::string(8, '\0'));
    pc.keys(" gBANK\r");
    pc.keys("ugONE\rqr");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   7 ");
    // A blank second line shows that Piano Two went as well, not just the line that Lead took.
    EXPECT_EQ(pc.row(6).substr(50, 29), std::string(29, ' '));

    restart();
    midi_off();
    pc.keys(" gBANK\r");
    pc.keys("ugONE\rq\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   1 ");
    EXPECT_EQ(pc.row(6).substr(50, 8), "-Pr   2 ");
    // A third line here would mean that Lead had been appended after all.
    EXPECT_EQ(pc.row(7).substr(50, 29), std::string(29, ' '));
}

TEST_F(Scenario, UtilityWithoutAnObjectLeavesTheMemoryListAsItWas) {
    midi_off();
    pc.write_file("BANK.TAV", tav_object(80, 1, "Piano One", 40) + std::string(8, '\0'));
    pc.keys(" gBANK\ruq");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("No object returned!"));
    EXPECT_TRUE(shown("Current MEMORY OK!"));
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   1 ");
}

TEST_F(Scenario, AnInstrumentTheUtilityChangedMustBeOpenedAgain) {
    write_par({});
    pc.keys(" \r0\r");        // the instrument opened
    pc.keys("ud80\r12\r  q"); // Del Obj: a program, then Quit
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("NOTICE: You must re-open the Expander!"));
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_EQ(shell.device_id, -1);
    // Closing shows in three places that must agree: the OPEN button, the id of -1 and the null
    // directory.
    EXPECT_EQ(shell.dev_dir, nullptr);
}

} // namespace
