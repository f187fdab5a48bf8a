// The interrupt line as the MPU-401 and Sound Blaster drivers use it: for
// each line the vector and mask of the open, a byte's interrupt ending with
// the EOIs in order, the earlier handler and mask state back after close.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/sb_dsp.h"
#include "pc/wire.h"

#include <string>
#include <tuple>

namespace {

// What differs between the two drivers, held as plain function pointers so that one test body
// serves both. base, the IRQ and suffix join into the card's setting: "220,", 5 and ",2.01" give
// "220,5,2.01".
struct LineDriver {
    const char* name;
    const char* key; // the pc.cfg setting of the card, then its value without the line
    const char* base;
    const char* suffix;
    int16_t (*open)(int16_t irq);
    void (*byte_in)(); // the card hands over one byte by interrupt
    int16_t expected;
    int16_t (*get)();
    void (*close)();
    const IrqLine& (*line)();
    const uint8_t& (*installed)();
};

const LineDriver line_drivers[] = {
    {"mpu", "mpu401", "330,", "", [](int16_t irq) { return mcc_open(0x330, irq, 0); },
     [] {
         // Receiving is switched on first, or the driver would discard the byte and the get would
         // find nothing.
         mcc_set_receiveslih();
         mcc_command(0xAC); // the version byte comes by interrupt
     },
     pc::mpu401_version, mcc_get, mcc_close, []() -> const IrqLine& { return mpudvr.line; },
     []() -> const uint8_t& { return mpudvr.INSTALL; }},
    {"sb", "sblaster", "220,", ",2.01",
     [](int16_t irq) { return sbc_open(0x220, irq, sbc_mode_sb2); },
     [] {
         sbc_set_receiveslih();
         uint8_t b = 0x90;
         pc::wire_peer_send(&b, 1, pc::now_us());
         // Two byte times for one byte, so that its interrupt has been served before the get.
         uint64_t end = pc::now_us() + 2 * pc::midi_byte_us;
         while (pc::now_us() < end)
             pc::idle_wait();
     },
     0x90, sbc_get, sbc_close, []() -> const IrqLine& { return sbcdvr.line; },
     []() -> const uint8_t& { return sbcdvr.INSTALL; }},
};

// IRQ 0 to 7 use vector 08h + IRQ and mask port 21h; 8 to 15 use 70h + IRQ - 8, port A1h and bit
// IRQ - 8. IRQ 10 thus has vector 72h and bit 2.
const LineCase lines[] = {{2, 0x0A, 0x21, 2}, {5, 0x0D, 0x21, 5}, {7, 0x0F, 0x21, 7},
                          {8, 0x70, 0xA1, 0}, {9, 0x71, 0xA1, 1}, {10, 0x72, 0xA1, 2},
                          {15, 0x77, 0xA1, 7}};

class LineTable : public MidiFixture,
                  public ::testing::WithParamInterface<std::tuple<LineDriver, LineCase>> {};

TEST_P(LineTable, OpenServesAndCloseRestores) {
    const auto& [d, c] = GetParam();
    bool high = c.irq >= 8;
    std::string card = d.base + std::to_string(c.irq) + d.suffix;
    // Both starting states are needed: close has to put the earlier mask back, not just mask or
    // unmask the line.
    for (bool masked_before : {true, false}) {
        SCOPED_TRACE(masked_before ? "masked before" : "unmasked before");
        if (std::string(d.key) == "mpu401")
            start_machine("none", card.c_str());
        else
            start_machine("none", "none", {{d.key, card.c_str()}});
        uint8_t mask = pc::port_in(c.mask_port);
        mask = masked_before ? mask | (1u << c.bit) : mask & ~(1u << c.bit);
        pc::port_out(c.mask_port, mask);
        int earlier = 0;
        // This handler ends its own interrupt, the slave before the master, since a level left in
        // service would hold back itself and the lower ones.
        pc::set_vect(c.vector, [&earlier, high] {
            ++earlier;
            if (high) pc::port_out(pc::pic_slave_cmd, 0x20);
            pc::port_out(pc::pic_master_cmd, 0x20);
        });

        ASSERT_EQ(d.open(static_cast<int16_t>(c.irq)), 1);
        const IrqLine& l = d.line();
        EXPECT_EQ(l.MIDI_LEVEL, c.vector);
        EXPECT_EQ(l.PICMSK, c.mask_port);
        EXPECT_EQ(l.PICCMD, high ? 0xA0 : 0x20);
        EXPECT_EQ(l.HIGHIRQ, high ? 1 : 0);
        // Only the line's own bit is clear: for IRQ 10, the complement of 04h is FBh.
        EXPECT_EQ(l.IMASK, static_cast<uint8_t>(~(1u << c.bit)));
        EXPECT_EQ(pc::port_in(c.mask_port) & (1u << c.bit), 0) << "line left masked";
        EXPECT_EQ(earlier, 0) << "the card's own interrupts went to the earlier handler";

        // The trace starts after the open, so that EOIs from the open's own interrupts do not
        // count.
        pc::port_trace(true);
        d.byte_in();
        std::vector<pc::PortAccess> want;
        // A line on the slave needs two EOIs, the slave's first; a line on the master needs one.
        if (high) want.push_back({0xA0, 0x20});
        want.push_back({0x20, 0x20});
        EXPECT_EQ(eoi_writes(), want);
        EXPECT_EQ(d.get(), d.expected);
        pc::port_trace(false);

        d.close();
        // The whole register is compared, so the bits of the other lines must be unchanged too.
        EXPECT_EQ(pc::port_in(c.mask_port), mask);
        pc::int_call(c.vector);
        EXPECT_EQ(earlier, 1) << "the earlier handler is not back on the vector";
        EXPECT_EQ(d.installed(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LineTable,
                         ::testing::Combine(::testing::ValuesIn(line_drivers),
                                            ::testing::ValuesIn(lines)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, as in
                             // mpu_irq10.
                             return std::string(std::get<0>(info.param).name) + "_irq" +
                                    std::to_string(std::get<1>(info.param).irq);
                         });

} // namespace
