// EXPD/KBD and FRONT with MIDI on, the simulated instrument at the far end of
// the wire: the ID typed, what reaches the instrument, the state afterwards.
#include "scenario/scenario.h"

#include <algorithm>

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

class Instrument : public Scenario {
  protected:
    int received(sim::MsgKind kind) const {
        return int(std::count_if(instrument.log.begin(), instrument.log.end(),
                                 [&](const sim::LoggedMessage& m) { return m.kind == kind; }));
    }
    // The default interface (MPU-401 at 330h) opens on the headless PC.
    void midi_on() { write_par({}); }
};

TEST_F(Instrument, DefaultInterfaceOpensAndTheStatusNamesIt) {
    midi_on();
    pc.keys(" ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("All MIDI operations are disabled!"));
    EXPECT_EQ(pc.row(20).substr(31, 18), "  MPU401 MIDI ON  ");
}

TEST_F(Instrument, AnIdAbove127ConnectsWithoutTheIdentityRequest) {
    // The handshake asks for the identity itself; only the connection's own
    // request is left out.
    midi_on();
    pc.keys(" \r0\r  ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    int with_request = received(sim::MsgKind::identity_request);

    restart();
    midi_on();
    pc.keys(" \r128\r  ");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("ID Request Skipped"));
    EXPECT_EQ(received(sim::MsgKind::identity_request), with_request - 1);
    EXPECT_GT(received(sim::MsgKind::sync), 0);
}

TEST_F(Instrument, ANegativeIdRunsTheLoopTestAndLeavesTheInstrumentClosed) {
    midi_on();
    pc.keys(" \r-5\r");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_TRUE(shown("LOOP TEST"));
    EXPECT_TRUE(shown("LOOP TEST FAILED -"));
    EXPECT_EQ(received(sim::MsgKind::sync), 0);
    EXPECT_EQ(pc.row(2).substr(31, 8), "  OPEN  ");
    EXPECT_EQ(pc.row(3).substr(3, 24), std::string(24, ' '));
}

TEST_F(Instrument, FrontAsksForTheIdOnlyWhileMidiIsOnAndTheInstrumentClosed) {
    midi_on();
    pc.keys(" f");
    pc.key(27);
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_EQ(showings("Expander/Keyboard ID ==> "), 1);
    EXPECT_EQ(received(sim::MsgKind::identity_request), 0);

    restart();
    midi_off();
    pc.keys(" f");
    EXPECT_EQ(run_tavro(), HeadlessPc::script_ended);
    EXPECT_FALSE(shown("Expander/Keyboard ID ==> "));
}

} // namespace
