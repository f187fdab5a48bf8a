// The machine core beneath the drivers: port bus, interrupt flag, vectors and
// the 8259 pair.
#include "midi_fixture.h"
#include "pc/interrupts.h"
#include "pc/pic.h"

namespace {

class PicTest : public MidiFixture {
  protected:
    std::vector<uint8_t> taken; // vectors in the order the CPU took them

    // A handler for vector n that records itself and ends the interrupt as a
    // driver would (slave first for a line of the second controller).
    void handle(uint8_t n, bool eoi = true) {
        bool slave = n >= 0x70;
        pc::set_vect(n, [this, n, slave, eoi] {
            taken.push_back(n);
            if (!eoi) return;
            if (slave) pc::port_out(pc::pic_slave_cmd, 0x20);
            pc::port_out(pc::pic_master_cmd, 0x20);
        });
    }
    void unmask_all() {
        pc::port_out(pc::pic_master_mask, 0x00);
        pc::port_out(pc::pic_slave_mask, 0x00);
    }
    void pulse(int irq) {
        pc::irq_set(irq, true);
        pc::irq_set(irq, false);
    }
};

TEST_F(PicTest, UnmappedPortReadsFFAndWritesGoNowhere) {
    EXPECT_EQ(pc::port_in(0x300), 0xFF);
    pc::port_out(0x300, 0x12);
    EXPECT_EQ(pc::port_in(0x300), 0xFF);
    EXPECT_EQ(pc::port_in(0x331), 0x80); // the card: nothing waits, ready
}

TEST_F(PicTest, PowerOnMasksAndVectors) {
    EXPECT_EQ(pc::port_in(pc::pic_master_mask), 0xB8);
    EXPECT_EQ(pc::port_in(pc::pic_slave_mask), 0xFF);
    handle(0x0A);
    handle(0x72);
    unmask_all();
    pc::irq_set(2, true);
    pc::service_point();
    pc::irq_set(10, true);
    pc::service_point();
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x0A, 0x72}));
}

TEST_F(PicTest, RequestWaitsBehindMaskAndClearedFlag) {
    handle(0x0D);
    pc::irq_set(5, true); // IRQ 5 is masked at power-on
    pc::service_point();
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(pc::pic_irr(0) & 0x20, 0x20);

    pc::int_disable();
    pc::port_out(pc::pic_master_mask, 0xB8 & ~0x20);
    pc::service_point();
    EXPECT_TRUE(taken.empty()) << "taken while the flag was clear";
    pc::int_enable(); // the sti itself is where it is taken
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x0D}));
    EXPECT_EQ(pc::pic_isr(0), 0);

    bool saved = pc::int_save_disable();
    EXPECT_TRUE(saved);
    pc::irq_set(5, false);
    pc::irq_set(5, true);
    pc::int_restore(saved);
    EXPECT_EQ(taken.size(), 2u) << "a restore that turns interrupts on takes the request";
}

TEST_F(PicTest, RequestWithdrawnBeforeItIsTakenIsDropped) {
    handle(0x0B);
    unmask_all();
    pc::int_disable();
    pulse(3);
    pc::int_enable();
    EXPECT_TRUE(taken.empty());
}

TEST_F(PicTest, PriorityInServiceAndEndOfInterrupt) {
    handle(0x0B, false); // IRQ 3 handler forgets its EOI
    handle(0x0D);
    unmask_all();
    pc::int_disable();
    pc::irq_set(5, true);
    pc::irq_set(3, true);
    pc::int_enable();
    // 3 first; it stays in service and holds off the lower-priority 5.
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x0B}));
    EXPECT_EQ(pc::pic_isr(0), 0x08);
    pc::port_out(pc::pic_master_cmd, 0x20);
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x0B, 0x0D}));
}

TEST_F(PicTest, SetPriorityMakesTheNextLineHighest) {
    handle(0x0B);
    handle(0x0D);
    unmask_all();
    pc::port_out(pc::pic_master_cmd, 0xC3); // line 3 lowest: 4 highest
    EXPECT_EQ(pc::pic_lowest_priority(0), 3);
    pc::int_disable();
    pc::irq_set(3, true);
    pc::irq_set(5, true);
    pc::int_enable();
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x0D, 0x0B}));
    pc::port_out(pc::pic_master_cmd, 0xC7);
    EXPECT_EQ(pc::pic_lowest_priority(0), 7);
}

TEST_F(PicTest, SlaveLinesGoThroughMasterInputTwo) {
    handle(0x77, false);
    pc::port_out(pc::pic_slave_mask, 0x00);
    pc::port_out(pc::pic_master_mask, 0xFF); // the cascade masked too
    pc::irq_set(15, true);
    pc::service_point();
    EXPECT_TRUE(taken.empty());
    pc::port_out(pc::pic_master_mask, 0xFB);
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x77}));
    EXPECT_EQ(pc::pic_isr(1), 0x80);
    EXPECT_EQ(pc::pic_isr(0), 0x04);
    // The cascade in service holds off IRQ 2 until the master's EOI.
    handle(0x0A);
    pc::irq_set(2, true);
    pc::port_out(pc::pic_slave_cmd, 0x20);
    EXPECT_EQ(taken.size(), 1u);
    pc::port_out(pc::pic_master_cmd, 0x20);
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x77, 0x0A}));
}

TEST_F(PicTest, CommandPortReadsRequestsOrInService) {
    handle(0x0B, false);
    unmask_all();
    pc::int_disable();
    pc::irq_set(3, true);
    pc::port_out(pc::pic_master_cmd, 0x0A);
    EXPECT_EQ(pc::port_in(pc::pic_master_cmd), 0x08);
    pc::int_enable();
    pc::port_out(pc::pic_master_cmd, 0x0B);
    EXPECT_EQ(pc::port_in(pc::pic_master_cmd), 0x08);
    pc::port_out(pc::pic_master_cmd, 0x63); // specific EOI for line 3
    EXPECT_EQ(pc::port_in(pc::pic_master_cmd), 0x00);
}

TEST_F(PicTest, DefaultHandlerEndsAnUnclaimedInterrupt) {
    unmask_all();
    pc::irq_set(11, true);
    pc::service_point();
    EXPECT_EQ(pc::pic_isr(0), 0);
    EXPECT_EQ(pc::pic_isr(1), 0);
}

} // namespace
