// The identity request through a cable from MIDI out to MIDI in, for every
// kind whose card or toolkit sits beside the MPU-401, in the calling order
// of the program's exchanges (kind 5 switches its input on only for the
// receive).
#include "midi_fixture.h"
#include "pc/c1_resident.h"
#include "pc/keyboard.h"
#include "pc/media_vision.h"
#include "pc/midiator_box.h"

#include <string>

namespace {

const CardKind loop_kinds[] = {
    {"c1", kind_c1, "c1", "yes", "none", 0x330, 2},
    {"midiator103", kind_midiator, "midiator", "1,103", "none", 1103, 2},
    {"midiator101", kind_midiator, "midiator", "2,101", "none", 2101, 2},
    {"midiator114", kind_midiator, "midiator", "1,114", "none", 1114, 2},
    {"pcmf", kind_pcmf, "musicfeature", "2A20,2", "none", 0x2A20, 2},
    {"sb1", kind_sb1, "sblaster", "220,5,1.05", "none", 0x330, 2},
    {"sb2", kind_sb2, "sblaster", "220,5,2.01", "none", 0x330, 2},
    {"sbasp16", kind_sbasp16, "sblaster", "220,5,4.05", "330,2", 0x330, 2},
    {"media_vision", kind_media_vision, "mediavision", "yes", "none", 0x330, 2},
};

class LoopKinds : public MidiFixture, public ::testing::WithParamInterface<CardKind> {
  protected:
    static void close_interface() {
        midi_io(0);
        midi_reset();
        midi_close();
    }
};

TEST_P(LoopKinds, IdentityRequestComesBack) {
    const CardKind& c = GetParam();
    start_machine("loop", c.mpu, {{c.key, c.value}});
    bool sb1 = c.kind == kind_sb1;
    const std::vector<int16_t> request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    std::vector<int16_t> got;
    ASSERT_EQ(hpc.run([&] {
        ASSERT_EQ(midi_open(c.address, c.irq, c.kind, 0x220, 5), 1);
        if (!sb1) midi_io(1);
        EXPECT_EQ(midi_command(0x3F), 1);
        midi_flush();
        for (int16_t b : request) {
            int tries = 0;
            while (midi_put(static_cast<uint8_t>(b)) == 0 && ++tries < 100)
                cdelay(1);
            ASSERT_LT(tries, 100) << "the interface never took the byte";
        }
        if (sb1) midi_io(1);
        int32_t start = nbiostime(0);
        while (got.size() < request.size() && nbiostime(1) - start < 2 * 10) {
            int16_t b = midi_get();
            if (b >= 0) got.push_back(b);
            ASSERT_NE(b, -2);
        }
        EXPECT_EQ(midi_get(), -1) << "nothing more came back";
        close_interface();
    }),
              harness::HeadlessPc::returned)
        << hpc.end_reason() << "\n"
        << hpc.screen();
    // An SB1 sends with its input off, and the wire brings each byte back
    // while the next is sent: it hears none of them, as on the PC.
    EXPECT_EQ(got, sb1 ? std::vector<int16_t>{} : request);
    EXPECT_FALSE(hpc.screen_has("Error#")) << hpc.screen();
    EXPECT_EQ(sbcdvr.INSTALL, 0);
    EXPECT_EQ(pcmf.INSTALL, 0);
    EXPECT_EQ(mpudvr.INSTALL, 0);
    EXPECT_EQ(keymidi.POWER_ON, 0);
    EXPECT_FALSE(pc::c1_port_open());
    EXPECT_FALSE(pc::mv_port_enabled());
}

// With the script spent, a reply that waits whole in the driver's buffer is
// read at once: taking a byte is work, so the key tests between the takes
// are no idle wait that jumps the clock a tick (a byte a tick would run far
// past the deadline).
TEST_P(LoopKinds, AWaitingReplyIsReadAtOnceWithTheScriptSpent) {
    const CardKind& c = GetParam();
    if (c.kind == kind_sb1)
        GTEST_SKIP() << "its input is on only for a receive; sb2 reads the ring";
    start_machine("loop", c.mpu, {{c.key, c.value}});
    constexpr int reply_bytes = 200; // within the smallest buffer (C1's 256 words)
    int got = 0;
    uint64_t read_us = 0;
    ASSERT_EQ(hpc.run([&] {
        ASSERT_EQ(midi_open(c.address, c.irq, c.kind, 0x220, 5), 1);
        midi_io(1);
        midi_command(0x3F);
        midi_flush();
        for (int i = 0; i < reply_bytes; i++)
            for (int tries = 0; midi_put(static_cast<uint8_t>(i & 0x7F)) == 0 && tries < 100;
                 tries++)
                cdelay(1);
        cdelay(reply_bytes); // 1 ms a byte, more than out and back take: all wait now
        uint64_t t0 = pc::now_us();
        int32_t start = nbiostime(0);
        while (got < reply_bytes && !pc::key_hit() && nbiostime(1) - start < 2 * 10)
            if (midi_get() >= 0) got++;
        read_us = pc::now_us() - t0;
        close_interface();
    }),
              harness::HeadlessPc::returned)
        << hpc.end_reason() << "\n"
        << hpc.screen();
    EXPECT_EQ(got, reply_bytes);
    EXPECT_LT(read_us, 50'000u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoopKinds, ::testing::ValuesIn(loop_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
