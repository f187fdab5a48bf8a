// GET and PUT on the main screen: whatever the load's result, the memory list
// shows the objects it holds; PUT saves them all.
#include "scenario/scenario.h"

#include <cstring>

#include "shell/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

void put_le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// One .TAV record: the 32-byte header and, when it is sane, the object.
std::string tav_object(uint8_t type, uint8_t id, const char* name, uint32_t claimed_size) {
    std::string s;
    put_le(s, type, 2);
    put_le(s, id, 2);
    put_le(s, claimed_size, 4);
    put_le(s, 0, 4);
    char n[16] = {};
    std::strncpy(n, name, sizeof n);
    s.append(n, sizeof n);
    s += '\0';
    s += '-';
    put_le(s, 0, 2);
    if (claimed_size > 1000) return s; // the data never comes
    std::string data(claimed_size, '\0');
    data[0] = char(type);
    data[1] = char(id);
    data[2] = char(claimed_size >> 8);
    data[3] = char(claimed_size & 0xFF);
    std::memcpy(&data[16], name, std::min<size_t>(std::strlen(name), claimed_size - 17));
    return s + data;
}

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
