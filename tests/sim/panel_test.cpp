// The display request and the front-panel buttons.
#include "fixture.h"

using namespace simtest;

namespace {

class SimPanel : public SimTest {
  protected:
    void press(uint8_t code, uint8_t dev = 0) { send({0xF0, 0x07, dev, 0x64, 0x01, code, 0xF7}); }
    // The display text as the host keeps it: each LF as CR LF, so that the
    // indexes below are the host's text indexes.
    std::string display(uint8_t dev = 0) {
        answers();
        press(0x7F, dev);
        auto a = answers();
        if (a.size() != 1) return "<none>";
        EXPECT_GE(a[0].size(), 7u);
        std::string t;
        // The text lies between six header bytes and the closing 0xF7.
        for (auto b = a[0].begin() + 6; b != a[0].end() - 1; ++b) {
            if (*b == '\n') t += '\r';
            t += char(*b);
        }
        return t;
    }
};

} // namespace

TEST_F(SimPanel, PlayModeShowsChannelAndProgramWhereTheHostReadsThem) {
    std::string t = display();
    EXPECT_EQ(t.substr(0, 18), "PLAY    Ch01 000\r\n");
    EXPECT_EQ(t.substr(8, 2), "Ch");
    // Turns the text length back into the message length: minus the one CR added by display, plus
    // six header bytes and 0xF7.
    EXPECT_LE(t.size() - 1 + 7, 43u) << "fits the host's display reply";
    press(sim::button::f);
    press(sim::button::u);
    press(sim::button::u);
    t = display();
    EXPECT_EQ(t.substr(10, 2), "02");
    EXPECT_EQ(t.substr(13, 3), "002");
}

TEST_F(SimPanel, ReselectingSixteenChannelsComesBackToTheStart) {
    for (int i = 0; i < 16; i++)
        for (uint8_t b : {sim::button::f, sim::button::u, sim::button::d})
            press(b);
    EXPECT_EQ(display().substr(0, 16), "PLAY    Ch01 000");
}

TEST_F(SimPanel, MenuWalkReachesTheSysxIdPage) {
    struct Case {
        // The menu depends on the engine's major version: the page is 27 steps up with 5, but 8
        // with 4.
        uint8_t engine;
        int ups;
    } cases[] = {{5, 27}, {4, 8}};
    for (const Case& c : cases) {
        inst.settings.engine[0] = c.engine;
        sim::panel_reset(inst.panel);
        for (uint8_t b : {sim::button::p, sim::button::r, sim::button::r})
            press(b);
        for (int i = 0; i < c.ups - 1; i++)
            press(sim::button::u);
        // One step short the page must not show yet, which proves the count exact. Asking for the
        // display does not move the menu.
        EXPECT_NE(display().substr(23, 7), "SysX ID");
        press(sim::button::u);
        std::string t = display();
        EXPECT_EQ(t.substr(23, 7), "SysX ID") << int(c.engine);
        EXPECT_EQ(std::stoi(t.substr(30)), 0);
        press(sim::button::p);
        EXPECT_EQ(display().substr(8, 2), "Ch");
    }
}

TEST_F(SimPanel, YesAndNoOnTheSysxPageChangeTheIdWithinLimits) {
    for (uint8_t b : {sim::button::p, sim::button::r, sim::button::r})
        press(b);
    for (int i = 0; i < 27; i++)
        press(sim::button::u);
    // The ID is already 0, so No must leave it there rather than wrap.
    press(sim::button::n);
    EXPECT_EQ(inst.settings.device_id, 0);
    press(sim::button::y);
    // Each change of ID takes effect at once, so the next press has to be addressed to the new ID
    // or it is ignored.
    press(sim::button::y, 1); // the instrument now answers to ID 1
    EXPECT_EQ(inst.settings.device_id, 2);
    EXPECT_EQ(std::stoi(display(2).substr(30)), 2);
    EXPECT_EQ(display(0), "<none>");
    // 126 is the upper limit, because 127 is the all-call ID.
    inst.settings.device_id = 126;
    press(sim::button::y, 126);
    EXPECT_EQ(inst.settings.device_id, 126);
}

TEST_F(SimPanel, YesOutsideTheSysxPageChangesNothing) {
    press(sim::button::y);
    EXPECT_EQ(inst.settings.device_id, 0);
    // The press is still logged as a button, so it arrived and was ignored for the page it came
    // on.
    EXPECT_EQ(inst.count(sim::MsgKind::button), 1u);
}

TEST_F(SimPanel, NoMenuPageButPlayShowsCh) {
    for (uint8_t b : {sim::button::r, sim::button::r})
        press(b);
    // Looks at 28 pages, from the first one up to the page 27 steps on. A "Ch" on one of them
    // would make it look like play mode.
    for (int i = 0; i <= 27; i++) {
        EXPECT_EQ(display().find("Ch"), std::string::npos) << i;
        press(sim::button::u);
    }
}
