// Every interface kind opened and closed again and again on the live clock.
// The drivers' opens wait for card events (the Sound Blaster's test
// interrupt, an acknowledge, an echo) by counting polls; however fast the
// host, the count must cover the card's time, so no open may fail.
#include "midi_fixture.h"
#include "pc/clock_internal.h"
#include "pc/headless.h"

#include <string>

namespace {

constexpr int many_opens = 200;

const CardKind live_kinds[] = {
    {"mpu", kind_mpu, "c1", "none", "330,2", 0x330, 2},
    {"c1", kind_c1, "c1", "yes", "none", 0x330, 2},
    {"midiator", kind_midiator, "midiator", "1,103", "none", 1103, 2},
    {"pcmf", kind_pcmf, "musicfeature", "2A20,2", "none", 0x2A20, 2},
    {"mpu_uart", kind_mpu_uart, "c1", "none", "330,2", 0x330, 2},
    {"sb1", kind_sb1, "sblaster", "220,5,1.05", "none", 0x330, 2},
    {"sb2", kind_sb2, "sblaster", "220,5,2.01", "none", 0x330, 2},
    {"sbasp16", kind_sbasp16, "sblaster", "220,5,4.05", "330,2", 0x330, 2},
    {"media_vision", kind_media_vision, "mediavision", "yes", "none", 0x330, 2},
    {"mpu_polled", kind_mpu_polled, "c1", "none", "330,none", 0x330, 2},
};

class LiveOpen : public MidiFixture, public ::testing::WithParamInterface<CardKind> {
  protected:
    void TearDown() override {
        pc::clock_reset(true);
        MidiFixture::TearDown();
    }
};

TEST_P(LiveOpen, EveryOpenSucceeds) {
    const CardKind& c = GetParam();
    start_machine("none", c.mpu, {{c.key, c.value}});
    pc::clock_reset(false);
    cdelay(-1); // the fastest message timing: the MIDIator's power-up pause is 30 ms
    int failed = 0;
    for (int n = 0; n < many_opens; ++n) {
        hpc.keys(" "); // a failed open's report waits for a key
        int16_t opened = 0;
        hpc.run([&] {
            opened = midi_open(c.address, c.irq, c.kind, 0x220, 5);
            midi_close();
        });
        if (opened != 1) ++failed;
        pc::script_clear();
    }
    EXPECT_EQ(failed, 0) << hpc.screen();
    EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LiveOpen, ::testing::ValuesIn(live_kinds),
                         [](const ::testing::TestParamInfo<CardKind>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
