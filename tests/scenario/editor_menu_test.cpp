// TAVRO's main-menu action 0 against the simulated instrument: the tables
// built with F A, then the selected instrument objects printed into a file,
// each framed, and the main screen painted again; the librarian's action 0
// does nothing of the kind.
#include "scenario/scenario.h"

#include "device/list_context.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/editor.h"
#include "editor/frontend.h"
#include "editor/list_context.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "pc/keyboard.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

class EditorMenu : public Scenario {
  protected:
    void SetUp() override {
        Scenario::SetUp();
        // The editor's state as at the program's start.
        tables_reset();
        frontend_reset();
        lister_reset();
        lookup_reset();
        codec_reset();
        bins_reset();
        editor_reset();
        list_context_reset(&list_ctx);
    }
    void TearDown() override {
        tables_reset();
        Scenario::TearDown();
    }
    // The banner's key, EXPD/KBD with ID 0, then SELECT on the device list:
    // the Master Table (the first entry) and the velocity map (the third).
    void open_and_select() {
        pc.keys(" \r0\r");
        pc.keys("\rd");
        pc.ext(pc::scan::right);
        pc.ext(pc::scan::down);
        pc.ext(pc::scan::down);
        pc.ext(pc::scan::right);
        pc.keys("\r");
    }
};

TEST_F(EditorMenu, SelectedInstrumentObjectsPrintedThroughActionZero) {
    write_par({});
    open_and_select();
    pc.keys("tFA5");           // the tables of set 05 built from the text files
    pc.keys("tPDTFOUT.TXT\r"); // then printed: device objects, top objects only
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown(" [E] Edit  Object Contents"));
    EXPECT_TRUE(shown("Force Load ASCII files"));
    EXPECT_TRUE(pc.file_exists("tavro05.raw"));
    std::string s = pc.read_file("OUT.TXT");
    EXPECT_EQ(count_of(s, "############## END OF OBJECT ##############\r\n"), 2u) << s;
    EXPECT_NE(s.find("###### Master Table = # [016]    "), std::string::npos);
    EXPECT_NE(s.find("###### Velocity Map = Soft Touch[001]    "), std::string::npos);
    EXPECT_NE(s.find("  0001 SysEx ID         0\r\n"), std::string::npos);
    EXPECT_LT(s.find("Master Table"), s.find("Velocity Map"));
    // The main screen again, with the selection as it was.
    EXPECT_TRUE(pc.screen_has(" EDITOR "));
    EXPECT_TRUE(pc.screen_has("      DEVICE ID   0     "));
}

TEST_F(EditorMenu, TheLibrariansFirstItemOnlyPaintsTheScreen) {
    midi_off();
    pc.keys(" ");
    for (int i = 0; i < 3; i++)
        pc.ext(pc::scan::left); // from EXPD/KBD to the unlabelled first item
    pc.keys("\r");
    EXPECT_EQ(run_bristan(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown(" [E] Edit  Object Contents"));
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_TRUE(pc.screen_has(" EXPD/KBD ")) << "the main screen, not the parameters";
}

} // namespace
