/*
 * Runs an MPU-401 through one shared record, mpudvr, which holds ports, mode, line and ring. A
 * successful mcc_open hooks the line to mcc_flih but leaves input discarded, so
 * mcc_set_receiveslih must follow before interrupt bytes reach the ring that mcc_get empties.
 * Commands bypass the handler: mcccommand polls for the acknowledge with interrupts off. mcc_close
 * resets the card and unhooks the line only while INSTALL is 1.
 */
#include "midi/mpudvr.h"

#include "pc/clock.h"
#include "pc/ports.h"

MpuDriver mpudvr;

void mpudvr_reset() {
    mpudvr = MpuDriver{};
}

namespace {

bool wait_not_busy() {
    for (uint16_t n = 0; n < mcc_poll_limit; ++n)
        if (!(pc::port_in(mpudvr.MCCSTAT) & mcc_stat_busy)) return true;
    return false;
}

// Polls for the acknowledge; other bytes go where interrupt data would go.
bool wait_ack() {
    // A byte other than the acknowledge uses up a poll too, so steady input cannot prolong the
    // wait.
    for (uint16_t n = 0; n < mcc_poll_limit; ++n) {
        if (pc::port_in(mpudvr.MCCSTAT) & mcc_stat_empty) continue;
        uint8_t b = pc::port_in(mpudvr.MCCDATA);
        if (b == mcc_ack) return true;
        mpudvr.SLIH_RTN(b);
    }
    return false;
}

// The interrupt test of intelligent mode: a version request whose answer
// must come in through the handler.
bool interrupt_test() {
    pc::int_disable();
    pc::port_out(mpudvr.MCCCMD, 0xFF);
    wait_ack();
    pc::int_enable();
    if (!mcccommand(0xFF) && !mcccommand(0xFF)) return false;
    mcccommand(0xAC);
    // This relies on mcc_open having set SLIH_RTN to mcc_receive; with mcc_noslih the answer would
    // be dropped and the test would fail.
    for (int32_t n = 0; n < mcc_irq_test_calls; ++n)
        if (mcc_get() >= 0) return true;
    return false;
}

} // namespace

void mcc_noslih(uint8_t) {}

void mcc_receive(uint8_t byte) {
    ring_store(mpudvr.receive_ring, byte);
}

int16_t mcccommand(uint8_t c) {
    bool was_enabled = pc::int_enabled();
    if (!wait_not_busy()) return 0;
    // With interrupts on, mcc_flih could read the acknowledge first and wait_ack would poll in
    // vain.
    pc::int_disable();
    pc::port_out(mpudvr.MCCCMD, c);
    bool acked = wait_ack();
    pc::int_enable();
    pc::int_restore(was_enabled);
    return acked ? 1 : 0;
}

int16_t mcc_reset() {
    int16_t acked = mcccommand(0xFF);
    pc::pass_loop(mcc_reset_pause);
    pc::port_in(mpudvr.MCCSTAT);
    pc::port_in(mpudvr.MCCDATA);
    return acked;
}

int16_t mcc_open(int16_t base, int16_t irq, int16_t mode) {
    if (mpudvr.INSTALL == 1) return 2;
    mpudvr.MCCDATA = static_cast<uint16_t>(base);
    // Status and command share a port: base 0x330 gives 0x331, read for status, written for
    // commands.
    mpudvr.MCCSTAT = static_cast<uint16_t>(base + 1);
    mpudvr.MCCCMD = static_cast<uint16_t>(base + 1);
    mpudvr.MCCOPT = static_cast<uint8_t>(mode);
    if (mode != 2 && !mcc_reset()) {
        mpudvr.INSTALL = 0;
        return 0;
    }
    if (!line_served(irq)) return 3;
    bool f = pc::int_save_disable();
    ring_reset(mpudvr.receive_ring);
    pc::int_restore(f);
    line_hook(mpudvr.line, irq, mcc_flih);
    // Must be 1 before the interrupt test, since mcc_close unhooks the line only then.
    mpudvr.INSTALL = 1;
    mpudvr.SLIH_RTN = mcc_receive;

    if (mode != 0) {
        mcccommand(0x3F);
        mpudvr.SLIH_RTN = mcc_noslih;
        return 1;
    }
    bool passed = interrupt_test();
    mpudvr.SLIH_RTN = mcc_noslih;
    if (passed) return 1;
    mcc_close();
    return 3;
}

void mcc_close() {
    if (mpudvr.INSTALL == 1) {
        // mcccommand turns interrupts on after its wait, so the line is masked before the reset.
        line_mask(mpudvr.line);
        mcccommand(0xFF);
        line_release(mpudvr.line);
    }
    mpudvr.INSTALL = 0;
}

// Mode 2 drains the card first. The drain is bounded like every other wait,
// so a card whose status sticks at "byte waiting" cannot hang the program.
int16_t mcc_get() {
    pc::int_disable();
    // Polled bytes go straight to mcc_receive, whatever SLIH_RTN holds.
    if (mpudvr.MCCOPT == 2)
        for (uint16_t n = 0; n < mcc_poll_limit && !(pc::port_in(mpudvr.MCCSTAT) & mcc_stat_empty);
             ++n)
            mcc_receive(pc::port_in(mpudvr.MCCDATA));
    int16_t r = ring_take(mpudvr.receive_ring);
    pc::int_enable();
    return r;
}

int16_t mcc_put(int16_t byte) {
    if (!wait_not_busy()) return 0;
    pc::port_out(mpudvr.MCCDATA, static_cast<uint8_t>(byte));
    return 1;
}

void mcc_flush() {
    if (mpudvr.MCCOPT == 2) {
        // -2 must end the loop too: ring_take repeats it until the reset below.
        int16_t r;
        do
            r = mcc_get();
        while (r != -1 && r != -2);
    }
    bool f = pc::int_save_disable();
    ring_reset(mpudvr.receive_ring);
    pc::int_restore(f);
}

int16_t mcc_command(int16_t cmd) {
    return mcccommand(static_cast<uint8_t>(cmd));
}

void mcc_set_noslih() {
    // Keeps mcc_flih from running in the middle of the swap.
    bool f = pc::int_save_disable();
    mpudvr.SLIH_RTN = mcc_noslih;
    pc::int_restore(f);
}

void mcc_set_receiveslih() {
    bool f = pc::int_save_disable();
    mpudvr.SLIH_RTN = mcc_receive;
    pc::int_restore(f);
}

void mcc_flih() {
    if (pc::port_in(mpudvr.MCCSTAT) & mcc_stat_empty) {
        if (mpudvr.line.INTIP) mpudvr.line.INTIP(); // not ours: the previous handler ends it
        return;
    }
    mpudvr.SLIH_RTN(pc::port_in(mpudvr.MCCDATA));
    line_eoi(mpudvr.line);
}
