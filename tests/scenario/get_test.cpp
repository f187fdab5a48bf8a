// GET and PUT on the main screen: whatever the load's result, the memory list
// shows the objects it holds; PUT saves them all.
#include "scenario/scenario.h"

#include <cstring>

#include "scenario/tav_file.h"
#include "app/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;
using scenario::tav_object;

TEST_F(Scenario, ObjectsAFailingGetLoadedStayInTheMemoryList) {
    midi_off();
    pc.write_file("BANK.TAV",
                  tav_object(80, 1, "Piano One", 40) + tav_object(80, 2, "Piano Two", 40000));
    pc.keys(" gBANK\r  "); // the reader's key and GET's
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Any key"));
    // The first object is listed; the cursor is not moved to SELECT.
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   1 ");
    EXPECT_NE(pc.row(5).find("Piano One"), std::string::npos);
    EXPECT_EQ(pc.row(6).substr(50, 29), std::string(29, ' '));
}

TEST_F(Scenario, AWholeGetFillsTheListAndNamesTheFile) {
    midi_off();
    pc.write_file("BANK.TAV", tav_object(80, 1, "Piano One", 40) +
                                  tav_object(80, 2, "Piano Two", 40) + std::string(8, '\0'));
    pc.keys(" gBANK\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(pc.row(5).substr(50, 8), "-Pr   1 ");
    EXPECT_EQ(pc.row(6).substr(50, 8), "-Pr   2 ");
    EXPECT_NE(pc.row(3).find("C:\\BANK"), std::string::npos);
    EXPECT_EQ(pc.row(3).find(".TAV"), std::string::npos);
}

TEST_F(Scenario, PutSavesTheMemoryListUnderTheNameChosen) {
    midi_off();
    pc.write_file("BANK.TAV", tav_object(80, 1, "Piano One", 40) +
                                  tav_object(80, 2, "Piano Two", 40) + std::string(8, '\0'));
    pc.keys(" gBANK\r");
    pc.keys("pOUT\r\r\r"); // the name, then two empty lines of file information
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("SAVE ALL MEMORY OBJECT(S) TO A FILE"));
    std::string out = pc.read_file("OUT.TAV");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.find("Piano Two"), std::string::npos);
    // The name is taken; the screen is kept after a save, so it shows at the
    // next repaint.
    EXPECT_STREQ(shell.open_file_name, "C:\\OUT.TAV");
    EXPECT_NE(pc.row(3).find("C:\\BANK"), std::string::npos);
}

} // namespace
