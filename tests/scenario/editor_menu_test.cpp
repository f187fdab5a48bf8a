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
#include "scenario/tav_file.h"
#include "sim/store.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

// Each run starts with the editor's state as at the program's start (the
// fixture resets every module).
class EditorMenu : public Scenario {
  protected:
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

// The bytes of an image in a .TAV file written by PUT, found by their first
// eight bytes; empty when not there.
std::string image_in(const std::string& file, const std::string& image) {
    size_t at = file.find(image.substr(0, 8));
    return at == std::string::npos ? std::string() : file.substr(at, image.size());
}

size_t differing(const std::string& a, const std::string& b) {
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        n += a[i] != b[i];
    return n;
}

// A file cut short (its records hold fewer bytes than the images' length
// words say), loaded, edited, listed, printed and saved: nothing past the
// bytes held is shown or changed, and the sanitizer build sees no access
// outside them.
TEST_F(EditorMenu, AnObjectFileCutShortIsEditedListedAndPrintedWithinItsBytes) {
    auto image = [&](int type, int id) {
        const sim::StoredObject* o = sim::store_answer(instrument.store, type, id);
        return o ? std::string(o->data.begin(), o->data.end()) : std::string();
    };
    std::string bins = image(95, 1).substr(0, 40); // its word says 90
    std::string program = image(80, 10);
    size_t env = program.find('T', 16);
    ASSERT_NE(env, std::string::npos);
    program.resize(env + 8); // cut after the first pair of its first ENV record
    pc.write_file("CUT.TAV", scenario::tav_image(bins, "Drum Bins") +
                                 scenario::tav_image(program, "Cut Program") +
                                 std::string(8, '\0'));
    midi_off();
    pc.keys(" gCUT\r");
    pc.keys("sm");
    pc.ext(pc::scan::right);
    pc.ext(pc::scan::down);
    pc.ext(pc::scan::right);
    pc.keys("\r");
    pc.keys("tFA5");
    pc.keys("tEM"); // the bin map: a value typed into a bin, then the program
    for (int k : {pc::scan::down, pc::scan::down, pc::scan::right, pc::scan::right})
        pc.ext(k);
    pc.keys("500\r");
    pc.ext(pc::scan::pgup);
    pc.ext(pc::scan::down);
    pc.ext(pc::scan::down);
    pc.keys("55\r");
    pc.ext(pc::scan::pgup);
    pc.keys("pSAVED\r\r\r");
    pc.keys("tLMT  ");
    pc.keys("tPMTFOUT.TXT\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown(" Err ")) << dump();
    EXPECT_FALSE(shown("did not find object entry"));
    std::string out = pc.read_file("OUT.TXT");
    EXPECT_EQ(count_of(out, "############## END OF OBJECT ##############\r\n"), 2u) << out;
    EXPECT_EQ(count_of(out, "B0 "), 1u) << "bank A only\n" << out;
    std::string saved = pc.read_file("SAVED.TAV");
    std::string b = image_in(saved, bins), p = image_in(saved, program);
    EXPECT_LE(differing(b, bins), 2u) << "one field changed at most";
    EXPECT_LE(differing(p, program), 2u) << "one field changed at most";
}

} // namespace
