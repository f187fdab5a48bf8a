// Messages that must stay readable and say what happened, through the main
// loop: a failed object read in the utility, an aborted SysEx send, the
// program change's lines, an abandoned dump, the Ctrl-Break question answered
// N, and a printed reference to an object the instrument does not have.
#include "scenario/scenario.h"

#include "pc/keyboard.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

constexpr uint64_t second_us = 1000000;

class Messages : public Scenario {
  protected:
    // The banner's key and EXPD/KBD with ID 0.
    void open_instrument() { pc.keys(" \r0\r"); }
    // An object of the instrument's RAM: type letter, id and length word, then
    // filler.
    void put_object(uint8_t type, uint8_t id, size_t size, const char* name) {
        std::vector<uint8_t> d(size, 0x11);
        d[0] = type;
        d[1] = id;
        d[2] = static_cast<uint8_t>(size >> 8);
        d[3] = static_cast<uint8_t>(size);
        sim::store_put(instrument.store, type, id, sim::ram_zone, name, d);
    }
};

// Load Ob of an object that does not fit the buffer, after a good read of
// another: the reasons stay on the screen until a key, and no header is shown
// but the good object's own.
TEST_F(Messages, AnObjectTooLargeForTheBufferKeepsItsReasonsAndShowsNoHeader) {
    write_par({});
    put_object(92, 2, 32000, "Much Too Large  ");
    open_instrument();
    pc.keys("uL80\r10\rxxxxxxxx"); // a good read, its dump and the key after it
    pc.keys("L92\r2\r");           // the large one
    pc.keys("kQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("TYPE Pr[80],   ID  10   Size  324"), 1);
    EXPECT_EQ(showings("Object Data Follows"), 1);
    EXPECT_FALSE(shown("TYPE PS[92]"));
    EXPECT_TRUE(shown_together({"ERROR READING OBJECT - LENGTH LONGER THAN BUFFER!!",
                                "Memory Object Invalid!!", "Any key for MENU"}));
    EXPECT_TRUE(shown("Mem Object not valid"));
    EXPECT_EQ(pc.keys_left(), 0);
}

// FIL-DPM stopped with Esc while sending: "Aborted", and no "complete".
TEST_F(Messages, AnAbortedSendDoesNotSayComplete) {
    write_par({});
    std::string bytes;
    for (int m = 0; m < 400; m++)
        bytes += '\xF0' + std::string(18, 'a') + '\xF7';
    pc.write_file("BIG.SXC", bytes);
    // No display, no print, send with half a second after each message, so
    // that the Esc at 5 s comes while the send goes on.
    pc.keys(" uFBIG\rNNY0.5\r");
    pc.key_at(5 * second_us, 27);
    pc.keys("NQ"); // no second send; leave the utility
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Aborted"));
    EXPECT_FALSE(shown("MIDI send complete"));
    EXPECT_TRUE(shown_together({"Aborted", "Send Again ? [N/Y]"}));
    EXPECT_GT(instrument.log.size(), 0u);
    EXPECT_LT(instrument.log.size(), 400u);
    EXPECT_EQ(pc.keys_left(), 0);
}

// Chg Prg: the refusal and the line of a good send each stay for a pause.
TEST_F(Messages, TheProgramChangesLinesStayForAPause) {
    struct Case {
        const char* typed;
        const char* line;
    } cases[] = {
        {"17\r5\r", "Parameter out of range ---  re-enter"},
        {"17\r5\r", "Channel = 17      Program = 5"},
        {"3\r5\r", "Channel = 3      Program = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        restart();
        write_par({});
        pc.keys(" uC");
        pc.keys(c.typed);
        pc.keys("Q");
        EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
        EXPECT_GE(longest_showing_us(c.line), second_us);
    }
}

// A dump's "[Enter alone] to Abort" is taken at its word: no output error.
TEST_F(Messages, EnterAloneAtTheDumpsFileNameAbortsWithoutAnError) {
    write_par({});
    put_object(77, 2, 16, "Tiny Map        ");
    open_instrument();
    pc.keys("uL77\r2\r"); // a dump of one line, then Ctrl+P prints it
    pc.key(0x10);
    pc.keys("F\rQ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("[Esc] or [Enter alone] to Abort"));
    EXPECT_FALSE(shown("Output Error"));
    EXPECT_EQ(pc.keys_left(), 0);
}

// Ctrl-Break answered N gives back what its question covered, here a pop-up
// (the main menu's bar: menu_test).
TEST_F(Messages, CtrlBreakAnsweredNRepaintsThePopUpItCovered) {
    write_par({});
    pc.keys(" \r"); // the ID question of EXPD/KBD
    pc.ctrl_break();
    pc.keys("n");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("  Abort program? [N/Y]"), 1);
    EXPECT_FALSE(pc.screen_has("Abort program?"));
    EXPECT_TRUE(pc.screen_has("Expander/Keyboard ID ==> "));
    EXPECT_EQ(pc.row(1).substr(0, 22), "  TAVRO      NEW      ");
}

// Print All Objects of PS 1, whose program-list reference names list 326,
// which the instrument cannot have: it lists as a missing song or bin map
// does, and the instrument is asked for no other object in its place.
TEST_F(Messages, AReferenceToAListThatIsNotThereListsAsMissing) {
    write_par({});
    open_instrument();
    pc.keys("\rd"); // SELECT on the device list: PS 1, the ninth entry
    for (int i = 0; i < 8; i++)
        pc.ext(pc::scan::down);
    pc.ext(pc::scan::right);
    pc.keys("\r");
    pc.keys("tFA5");           // the tables of set 05
    pc.keys("tPDAFOUT.TXT\r"); // printed, with every referenced object
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("Unknown Error")) << pc.read_file("OUT.TXT");
    EXPECT_TRUE(shown("Error, Type 94.   ID 326  Not Found"));
    EXPECT_TRUE(shown("Error, Type 91.   ID 113  Not Found")) << "as the song is";
    std::string s = pc.read_file("OUT.TXT");
    EXPECT_NE(s.find("  0006 Prog List,ch01  No [326]"), std::string::npos) << s;
    EXPECT_NE(s.find("############## END OF OBJECT ##############"), std::string::npos) << s;
    int asked_for_70 = 0;
    for (const sim::LoggedMessage& m : instrument.log)
        if (m.payload.size() > 3 && m.payload[2] == 94 && m.payload[3] == 326 % 256) asked_for_70++;
    EXPECT_EQ(asked_for_70, 0) << "list 70 is not list 326";
    EXPECT_TRUE(pc.screen_has(" EDITOR ")) << "the main screen again";
}

} // namespace
