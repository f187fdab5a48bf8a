#include "midi/keymidi.h"

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/ports.h"

KeyMidiDriver keymidi;

void keymidi_reset() {
    keymidi = KeyMidiDriver{};
}

namespace {

constexpr uint8_t model_8bit = 114;
constexpr uint8_t model_one_bit = 101;
constexpr uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out2 = 0x08;
constexpr uint8_t lsr_received = 0x01, lsr_sent = 0x60; // THRE and TEMT
constexpr uint8_t msr_cts = 0x10, msr_dsr = 0x20, msr_ri = 0x40, msr_dcd = 0x80;
constexpr uint8_t ier_midi = 0x09; // received data and modem status change
constexpr uint8_t iir_none = 0x01;
constexpr uint8_t pic_default_priority = 0xC7;

struct PortSet {
    uint8_t com;
    uint8_t vector;
    uint8_t mask_off;
    uint8_t mask_on;
    uint16_t base;
};

const PortSet port_sets[2] = {
    {1, 0x0C, 0x10, 0xEF, 0x3F8},
    {2, 0x0B, 0x08, 0xF7, 0x2F8},
};

bool eight_bit() {
    return keymidi.MIDI_ID == model_8bit;
}

void select_port(const PortSet& p) {
    keymidi.COM_NUM = p.com;
    keymidi.INT_NUM = p.vector;
    keymidi.INT_OFF = p.mask_off;
    keymidi.INT_ON = p.mask_on;
    keymidi.COM_PORT = p.base;
    keymidi.INT_EN_REG = static_cast<uint16_t>(p.base + 1);
    keymidi.INT_ID_REG = static_cast<uint16_t>(p.base + 2);
    keymidi.LIN_CON_REG = static_cast<uint16_t>(p.base + 3);
    keymidi.MOD_CON_REG = static_cast<uint16_t>(p.base + 4);
    keymidi.LIN_STA_REG = static_cast<uint16_t>(p.base + 5);
    keymidi.MOD_STA_REG = static_cast<uint16_t>(p.base + 6);
}

// An 8250 reads its top three modem control bits as 0; a port with no UART
// reads FFh.
bool uart_answers() {
    return (pc::port_in(keymidi.MOD_CON_REG) & 0xE0) == 0;
}

void clear_input() {
    keymidi.RCTR = 0;
    keymidi.RPTR = 0;
    keymidi.SNDBSY = 0;
    keymidi.PRTBSY = 0;
    keymidi.MOD_FLG = 0;
}

void mask_line() {
    pc::port_out(pc::pic_master_mask, pc::port_in(pc::pic_master_mask) | keymidi.INT_OFF);
}

void stop_input() {
    mask_line();
    pc::port_out(pc::pic_master_cmd, pic_default_priority);
    pc::port_out(keymidi.INT_EN_REG, 0);
}

// The busy flags are shared with the handler: each look is a poll.
bool wait_clear(const uint8_t& flag) {
    for (uint16_t n = 0; n < keymidi_poll_limit; ++n) {
        pc::shared_look();
        if (flag == 0) return true;
    }
    return false;
}

// One bit on RTS, taken by the interface at the rising edge of DTR.
void clock_bit(int bit) {
    uint8_t v = static_cast<uint8_t>(mcr_out2 | (bit ? mcr_rts : 0));
    pc::port_out(keymidi.MOD_CON_REG, v);
    pc::pass_loop(keymidi.TIM_DEL);
    pc::port_out(keymidi.MOD_CON_REG, v | mcr_dtr);
    pc::pass_loop(keymidi.TIM_DEL);
}

// The bits that go before a byte: bit 7, then the port's bits 1 and 0, as
// the model and a change of port ask. Their count.
int clock_sequence(uint8_t byte, uint8_t port, bool changed, int* bits) {
    int bit7 = byte >> 7, p1 = (port >> 1) & 1, p0 = port & 1;
    if (eight_bit()) {
        if (!changed) return 0;
        bits[0] = p1;
        bits[1] = p0;
        return 2;
    }
    if (keymidi.MIDI_ID == model_one_bit && changed) {
        if (byte < 0x80) return 0;
        bits[0] = p0;
        return 1;
    }
    if (byte < 0x80 && !changed) return 0;
    bits[0] = bit7;
    bits[1] = p1;
    bits[2] = p0;
    return 3;
}

// A full ring is not counted further, so a flood cannot wrap the count back
// into a plausible value; it reads as overrun until input starts again.
void store(uint8_t b) {
    keymidi.RBUF[keymidi.RPTR] = b;
    keymidi.RPTR = static_cast<int16_t>((keymidi.RPTR + 1) & (keymidi_ring_bytes - 1));
    if (keymidi.RCTR < static_cast<int16_t>(keymidi_ring_bytes)) ++keymidi.RCTR;
}

void send_done_7bit() {
    if (keymidi.SNDBSY && (pc::port_in(keymidi.LIN_STA_REG) & lsr_sent) == lsr_sent &&
        !(keymidi.MOD_FLG & msr_ri))
        keymidi.SNDBSY = 0;
}

void send_done_114() {
    if (keymidi.SNDBSY && (keymidi.MOD_FLG & msr_cts) &&
        (pc::port_in(keymidi.LIN_STA_REG) & lsr_sent) == lsr_sent)
        keymidi.SNDBSY = 0;
    if (!keymidi.SNDBSY && keymidi.PRTBSY && (keymidi.MOD_FLG & msr_dsr)) keymidi.PRTBSY = 0;
}

// Serves every pending condition of the UART; the passes are bounded so
// that a UART whose identification never reads "none" cannot hang the PC.
void serve(bool eight) {
    for (int pass = 0; pass < keymidi_handler_passes; ++pass) {
        keymidi.MOD_FLG = pc::port_in(keymidi.MOD_STA_REG);
        if (pc::port_in(keymidi.LIN_STA_REG) & lsr_received) {
            uint8_t b = pc::port_in(keymidi.COM_PORT);
            if (!eight) b = static_cast<uint8_t>((b & 0x7F) | (keymidi.MOD_FLG & msr_dcd));
            store(b);
        }
        if (eight)
            send_done_114();
        else
            send_done_7bit();
        if (pc::port_in(keymidi.INT_ID_REG) == iir_none) break;
    }
    pc::port_out(keymidi.INT_EN_REG, 0);
    pc::port_out(pc::pic_master_cmd, 0x20);
    pc::port_out(keymidi.INT_EN_REG, ier_midi); // a pending condition raises the line anew
}

} // namespace

int16_t prtmidi(int16_t com) {
    if (com != keymidi.COM_NUM && keymidi.POWER_ON == 0)
        select_port(port_sets[keymidi.COM_NUM == 1 ? 1 : 0]);
    // A port with nothing behind it is refused, not opened to fail later.
    return uart_answers() ? keymidi.COM_NUM : keymidi_no_port;
}

void parmidi(int16_t delay, int16_t line) {
    keymidi.TIM_DEL = static_cast<uint8_t>(delay);
    keymidi.RTC_ON = static_cast<uint8_t>((line & 1) + 1);
}

int16_t idmidi(int16_t model) {
    if (keymidi.POWER_ON == 0) keymidi.MIDI_ID = static_cast<uint8_t>(model);
    return keymidi.MIDI_ID;
}

void onmidi() {
    pc::int_disable();
    mask_line();
    pc::port_out(keymidi.INT_EN_REG, 0);
    pc::port_out(keymidi.MOD_CON_REG, 0);
    pc::port_out(keymidi.LIN_CON_REG, 0x80);
    pc::port_out(keymidi.COM_PORT, eight_bit() ? 3 : 4); // 38400 or 28800 baud
    pc::port_out(keymidi.INT_EN_REG, 0);
    pc::port_out(keymidi.LIN_CON_REG, eight_bit() ? 0x03 : 0x02); // 8N1 or 7N1
    clear_input();
    pc::port_out(keymidi.MOD_CON_REG, keymidi.RTC_ON);
    // Powered twice, the handler is already on the vector: the one before it stays saved.
    if (keymidi.POWER_ON == 0) {
        keymidi.INTIP = pc::get_vect(keymidi.INT_NUM);
        pc::set_vect(keymidi.INT_NUM, eight_bit() ? INT_HNDL4 : INT_HNDLR);
    }
    keymidi.POWER_ON = 1;
    pc::int_enable();
}

void stmidi() {
    pc::int_disable();
    clear_input();
    pc::port_in(keymidi.MOD_STA_REG);
    pc::port_in(keymidi.COM_PORT);
    pc::port_in(keymidi.COM_PORT);
    pc::port_in(keymidi.INT_ID_REG);
    pc::port_out(keymidi.MOD_CON_REG, keymidi.RTC_ON | mcr_out2);
    pc::port_out(keymidi.INT_EN_REG, ier_midi);
    pc::port_out(pc::pic_master_mask, pc::port_in(pc::pic_master_mask) & keymidi.INT_ON);
    // The line below the COM line becomes the lowest, so the COM line is the highest.
    pc::port_out(pc::pic_master_cmd, static_cast<uint8_t>(0xC0 | ((keymidi.INT_NUM - 1) & 7)));
    pc::int_enable();
}

void clmidi() {
    pc::int_disable();
    stop_input();
    pc::int_enable();
}

void offmidi() {
    if (keymidi.POWER_ON != 1) return;
    pc::int_disable();
    stop_input();
    pc::port_out(keymidi.MOD_CON_REG, 0);
    keymidi.POWER_ON = 0;
    pc::int_enable();
    pc::set_vect(keymidi.INT_NUM, keymidi.INTIP);
}

int16_t bsymidi() {
    pc::shared_look(); // the flags are shared with the handler
    int16_t r = 0;
    if (keymidi.SNDBSY) r |= 1;
    if (keymidi.PRTBSY && eight_bit()) r |= 2;
    return r;
}

int16_t sbmidi(int16_t port, int16_t byte) {
    if (!wait_clear(keymidi.SNDBSY)) return -1;
    auto b = static_cast<uint8_t>(byte);
    auto p = static_cast<uint8_t>(port);
    bool changed = p != keymidi.CUR_PRT;
    // The port layer asks only once bsymidi is free, so this wait ends at
    // once; it is bounded all the same.
    if (changed && eight_bit() && !wait_clear(keymidi.PRTBSY)) return -1;
    if (changed) keymidi.CUR_PRT = p;
    int bits[3];
    int n = clock_sequence(b, p, changed, bits);
    for (int i = 0; i < n; ++i)
        clock_bit(bits[i]);
    if (n > 0) pc::port_out(keymidi.MOD_CON_REG, keymidi.RTC_ON | mcr_out2);
    bool f = pc::int_save_disable();
    pc::port_out(keymidi.COM_PORT, b);
    keymidi.SNDBSY = 0xFF;
    keymidi.PRTBSY = 0xFF;
    pc::int_restore(f);
    return b;
}

uint16_t inmidi() {
    bool f = pc::int_save_disable();
    uint16_t r = 0;
    if (keymidi.RCTR >= static_cast<int16_t>(keymidi_ring_bytes)) {
        r = keymidi_overrun;
    } else if (keymidi.RCTR > 0) {
        int at = (keymidi.RPTR - keymidi.RCTR) & (keymidi_ring_bytes - 1);
        r = static_cast<uint16_t>(keymidi_byte | keymidi.RBUF[at]);
        --keymidi.RCTR;
        pc::byte_taken();
    }
    pc::int_restore(f);
    return r;
}

void INT_HNDLR() {
    serve(false);
}

void INT_HNDL4() {
    serve(true);
}
