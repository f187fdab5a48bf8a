// EXPD/KBD over the simulated instrument's default bank: the directory load
// of each Mode, the device list's lines with their marks and sizes, a load
// that finds nothing, and the close.
#include "scenario/scenario.h"

#include <cstdio>

#include "objects/objstore.h"
#include "pc/keyboard.h"
#include "app/main.h"
#include "shell/params.h"
#include "shell/slots.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

class ExpdKbd : public Scenario {
  protected:
    // The device list's line of an object the instrument answers with.
    std::string line_of(int type, int id, char mark) {
        const sim::StoredObject* o = sim::store_answer(instrument.store, type, id);
        EXPECT_NE(o, nullptr) << type << "/" << id;
        if (!o) return "";
        std::string name = type == 66 ? "Master Table" : std::string(o->name, strnlen(o->name, 16));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%c%s %3d %4ld %s", mark, namof_ty(int16_t(type)), id,
                      long(o->data.size()), name.c_str());
        return buf;
    }
    // Rows 5 on of the device list, as the last screen shows them.
    std::vector<std::string> device_list() {
        std::vector<std::string> rows;
        for (int r = 5; r <= 25; r++) {
            std::string s = pc.row(r).substr(0, 30);
            s.erase(s.find_last_not_of(' ') + 1);
            if (s.empty()) break;
            rows.push_back(s);
        }
        return rows;
    }
};

} // namespace

TEST_F(ExpdKbd, IdZeroLoadsTheRamObjectsWithTheirMarksAndSizes) {
    write_par({});
    pc.keys(" \r0\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Searching for type MT[66]"));
    std::vector<std::string> want = {
        line_of(66, 16, '*'), line_of(71, 1, '*'),  line_of(77, 1, '*'),  line_of(80, 5, '*'),
        line_of(80, 10, '*'), line_of(80, 11, '*'), line_of(80, 12, '*'), line_of(91, 1, '*'),
        line_of(92, 1, '*'),  line_of(94, 2, '*'),
    };
    EXPECT_EQ(device_list(), want);
    EXPECT_EQ(shell.expander_state, 1);
    EXPECT_EQ(common('r', 3, 0), 1);
    // ROM programs were not listed, but the directory told of them
    EXPECT_EQ(common('r', 10 + 1, 0), 1);
    EXPECT_EQ(common('r', 10 + 6, 0), 0);
    // The RAM bar shows what the listed RAM objects leave of parameter 19's RAM.
    int32_t used = 0;
    for (chain_link* l = shell.dev_dir; l; l = l->next)
        used += static_cast<obj_dir*>(l->data)->size;
    EXPECT_EQ(used, int32_t(sim::store_ram_used(instrument.store)));
    int32_t q = 18 * (23500 - used) / 23500;
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(uint8_t(pc.row(15)[31 + i]), i <= q ? 0xB2 : '-') << i;
}

TEST_F(ExpdKbd, ModeTwoListsRomObjectsTooMarkedOtherZone) {
    write_par({{par_mode, 2}});
    pc.keys(" \r0\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    std::vector<std::string> want = {
        line_of(66, 16, '*'), line_of(71, 1, '*'),  line_of(75, 1, '>'),  line_of(77, 1, '*'),
        line_of(80, 1, '>'),  line_of(80, 2, '>'),  line_of(80, 3, '>'),  line_of(80, 4, '>'),
        line_of(80, 5, '*'),  line_of(80, 10, '*'), line_of(80, 11, '*'), line_of(80, 12, '*'),
        line_of(78, 1, '>'),  line_of(91, 1, '*'),  line_of(91, 2, '>'),  line_of(92, 1, '*'),
        line_of(94, 1, '>'),  line_of(94, 2, '*'),  line_of(95, 1, '>'),
    };
    EXPECT_EQ(device_list(), want);
}

TEST_F(ExpdKbd, NothingInTheZoneStopsTheLoad) {
    write_par({{par_mode, 12345}}); // a zone that no object lies in
    pc.keys(" \r0\r ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("Directory Load Stopped"));
    EXPECT_TRUE(shown("Press Any Key"));
    EXPECT_EQ(shell.expander_state, 0);
    EXPECT_EQ(common('r', 3, 0), 0);
    EXPECT_EQ(shell.dev_dir, nullptr);
    EXPECT_EQ(shell.device_id, -1) << "the ID before the open";
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_TRUE(device_list().empty());
}

TEST_F(ExpdKbd, CloseWithYDropsTheListAndOpeningAgainLoadsItAgain) {
    write_par({});
    pc.keys(" \r0\re"
            "n"
            "e"
            "y"
            "e0\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("ARE YOU SURE [N/Y]"), 2);
    EXPECT_EQ(shell.expander_state, 1);
    EXPECT_EQ(device_list().size(), 10u);
    // three a connection: its own, its handshake's and the directory transfer's
    EXPECT_EQ(instrument.count(sim::MsgKind::identity_request), 6u);
}

// NEW moves the interface to an address with no card while the instrument is
// open: the interface closes and the instrument with it, as the close of
// EXPD/KBD does, so the device actions refuse at once.
TEST_F(ExpdKbd, InterfaceClosedUnderAnOpenInstrumentClosesIt) {
    write_par({});
    pc.keys(" \r0\r");
    pc.keys("n");
    for (int i = 0; i < 13; ++i)
        pc.ext(pc::scan::down);
    pc.keys("340\r"); // change and test: the card report and the disabled page
    pc.keys("  ");
    pc.key(27); // and NEW again, which Esc leaves
    pc.keys("cd");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("MPU 401 CARD NOT DETECTED"));
    EXPECT_TRUE(shown(" **  All MIDI operations are disabled!"));
    EXPECT_TRUE(shown("Expander Not Open!"));
    const scenario::Frame* refused = first_frame_with("Expander Not Open!");
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->has("MIDI Transfer!"));
    EXPECT_FALSE(refused->has("EXPD/KBD opens the instrument"));
    EXPECT_EQ(shell.expander_state, 0);
    EXPECT_EQ(common('r', 3, 0), 0);
    EXPECT_EQ(shell.dev_dir, nullptr);
    EXPECT_EQ(shell.device_id, -1);
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_TRUE(device_list().empty());
}
