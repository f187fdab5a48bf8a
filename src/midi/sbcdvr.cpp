#include "midi/sbcdvr.h"

#include "pc/clock.h"
#include "pc/ports.h"

SbcDriver sbcdvr;

void sbcdvr_reset() {
    sbcdvr = SbcDriver{};
}

namespace {

// The DSP's interrupt test: a silence of 11 samples at the slowest rate,
// which ends with the interrupt.
const uint8_t irq_test_writes[] = {0x40, 0x00, 0x80, 0x0A, 0x00};
constexpr uint8_t dsp_version = 0xE1;
constexpr uint8_t dsp_midi_uart = 0x35;

void set_ports(int16_t base) {
    uint16_t b = static_cast<uint16_t>(base);
    sbcdvr.SBCBASE = b;
    sbcdvr.SBCRESET = static_cast<uint16_t>(b + 0x06);
    sbcdvr.SBCREAD = static_cast<uint16_t>(b + 0x0A);
    sbcdvr.SBCWRT = static_cast<uint16_t>(b + 0x0C);
    sbcdvr.SBCWRTST = static_cast<uint16_t>(b + 0x0C);
    sbcdvr.SBCREADST = static_cast<uint16_t>(b + 0x0E);
}

// 1 passed, 0 the DSP refused a write, 3 no interrupt came.
int16_t interrupt_test() {
    for (uint8_t b : irq_test_writes)
        if (!sbc_outdsp(b)) return 0;
    for (int32_t n = 0; n < sbc_irq_test_calls; ++n)
        if (sbc_get() >= 0) return 1;
    return 3;
}

// Modes 3 and 4: a DSP of version 2 or later, put into MIDI UART mode.
bool uart_mode() {
    if (!sbc_outdsp(dsp_version)) return false;
    uint16_t major = sbc_indsp();
    uint16_t minor = sbc_indsp();
    if (major == 0xFFFF || minor == 0xFFFF) return false;
    sbcdvr.SBCVERMAJ = static_cast<uint8_t>(major);
    sbcdvr.SBCVERMIN = static_cast<uint8_t>(minor);
    if (major < 2) return false;
    return sbc_outdsp(dsp_midi_uart) == 1;
}

// An open that fails after the hook closes what it opened.
int16_t open_failed(int16_t result) {
    sbcdvr.IR_TEST = 0;
    sbcdvr.SLIH_RTN = sbc_noslih;
    sbc_close();
    return result;
}

} // namespace

void sbc_noslih(uint8_t) {}

void sbc_receive(uint8_t byte) {
    ring_store(sbcdvr.receive_ring, byte);
}

int16_t sbc_outdsp(uint8_t b) {
    for (uint16_t n = 0; n < sbc_poll_limit; ++n)
        if (!(pc::port_in(sbcdvr.SBCWRTST) & sbc_status_bit)) {
            pc::port_out(sbcdvr.SBCWRT, b);
            return 1;
        }
    return 0;
}

uint16_t sbc_indsp() {
    for (uint16_t n = 0; n < sbc_poll_limit; ++n)
        if (pc::port_in(sbcdvr.SBCREADST) & sbc_status_bit) return pc::port_in(sbcdvr.SBCREAD);
    return 0xFFFF;
}

// Bytes other than the answer go where interrupt data would go.
int16_t sbc_reset() {
    bool was_enabled = pc::int_save_disable();
    pc::port_out(sbcdvr.SBCRESET, 1);
    pc::pass_loop(sbc_reset_pause);
    pc::port_out(sbcdvr.SBCRESET, 0);
    bool answered = false;
    for (uint16_t n = 0; n < sbc_reset_polls && !answered; ++n) {
        if (!(pc::port_in(sbcdvr.SBCREADST) & sbc_status_bit)) continue;
        uint8_t b = pc::port_in(sbcdvr.SBCREAD);
        if (b == sbc_reset_answer)
            answered = true;
        else
            sbcdvr.SLIH_RTN(b);
    }
    pc::int_enable();
    pc::int_restore(was_enabled);
    return answered ? 1 : 0;
}

int16_t sbc_open(int16_t base, int16_t irq, int16_t mode) {
    if (sbcdvr.INSTALL == 1) return 2;
    set_ports(base);
    sbcdvr.SBCOPT = static_cast<uint8_t>(mode);
    if (!sbc_reset()) {
        sbcdvr.INSTALL = 0;
        return 0;
    }
    if (!line_served(irq)) return 3;
    sbcdvr.INSTALL = 1;
    bool f = pc::int_save_disable();
    ring_reset(sbcdvr.receive_ring);
    pc::int_restore(f);
    line_hook(sbcdvr.line, irq, sbc_flih);
    sbcdvr.SLIH_RTN = sbc_receive;
    sbcdvr.IR_TEST = 1;
    int16_t test = interrupt_test();
    if (test != 1) return open_failed(test);
    sbcdvr.IR_TEST = 0;
    sbcdvr.SLIH_RTN = sbc_noslih;
    if (mode == sbc_mode_sb1) return 1;
    return uart_mode() ? 1 : open_failed(0);
}

void sbc_close() {
    if (sbcdvr.INSTALL == 1) {
        line_mask(sbcdvr.line);
        sbc_reset();
        line_release(sbcdvr.line);
    }
    sbcdvr.INSTALL = 0;
}

int16_t sbc_get() {
    pc::int_disable();
    int16_t r = ring_take(sbcdvr.receive_ring);
    pc::int_enable();
    return r;
}

int16_t sbc_put(int16_t byte) {
    return sbc_outdsp(static_cast<uint8_t>(byte));
}

void sbc_flush() {
    bool f = pc::int_save_disable();
    ring_reset(sbcdvr.receive_ring);
    pc::int_restore(f);
}

void sbc_set_noslih() {
    bool f = pc::int_save_disable();
    sbcdvr.SLIH_RTN = sbc_noslih;
    pc::int_restore(f);
}

void sbc_set_receiveslih() {
    bool f = pc::int_save_disable();
    sbcdvr.SLIH_RTN = sbc_receive;
    pc::int_restore(f);
}

// During the interrupt test every interrupt on the line is the DSP's: the
// test's interrupt comes with no byte waiting.
void sbc_flih() {
    if (!(pc::port_in(sbcdvr.SBCREADST) & sbc_status_bit) && !sbcdvr.IR_TEST) {
        if (sbcdvr.line.INTIP) sbcdvr.line.INTIP(); // not ours: the previous handler ends it
        return;
    }
    sbcdvr.SLIH_RTN(pc::port_in(sbcdvr.SBCREAD));
    line_eoi(sbcdvr.line);
}
