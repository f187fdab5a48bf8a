#include "midi/pcmf.h"

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/ports.h"

PcmfDriver pcmf;

void pcmf_reset() {
    pcmf = PcmfDriver{};
}

namespace {

constexpr uint8_t piu2_output_ready = 0x01;
constexpr uint8_t piu2_input_ready = 0x08;
constexpr uint8_t piu2_echo = 0x80;
constexpr uint8_t pcr_modes = 0xBC;
constexpr uint8_t pcr_input_on = 0x09;
constexpr uint8_t pcr_output_on = 0x05;
constexpr uint8_t pcr_output_off = 0x04;
constexpr uint8_t tcr_allow = 0x40;    // cleared: the card's interrupt is held off
constexpr uint8_t tcr_protocol = 0x10; // toggled while a protocol byte is written
constexpr uint8_t tcr_open = 0xC0;
constexpr uint8_t tcr_serving = 0x80;
constexpr uint8_t tsr_raised = 0x80;
constexpr uint8_t cmd_hello = 0xE5; // echoed: proves the card
constexpr uint8_t cmd_answer = 0xD0;

void set_ports(int16_t base) {
    uint16_t b = static_cast<uint16_t>(base);
    pcmf.PIU0 = b;
    pcmf.PIU1 = static_cast<uint16_t>(b + 1);
    pcmf.PIU2 = static_cast<uint16_t>(b + 2);
    pcmf.PCR = static_cast<uint16_t>(b + 3);
    pcmf.TCR = static_cast<uint16_t>(b + 8);
    pcmf.TSR = static_cast<uint16_t>(b + 0x0C);
}

bool wait_output_ready(uint16_t polls) {
    for (uint16_t n = 0; n < polls; ++n)
        if (pc::port_in(pcmf.PIU2) & piu2_output_ready) return true;
    return false;
}

// The echo of LASTCMD acknowledges; other echoes are ignored and MIDI data
// goes where interrupt data would go.
bool wait_ack() {
    for (pcmf.NUM_LOOPS = 0; pcmf.NUM_LOOPS < pcc_ack_series; ++pcmf.NUM_LOOPS)
        for (uint16_t n = 0; n < pcc_poll_limit; ++n) {
            uint8_t st = pc::port_in(pcmf.PIU2);
            if (!(st & piu2_input_ready)) continue;
            uint8_t b = pc::port_in(pcmf.PIU0);
            if (!(st & piu2_echo))
                pcmf.SLIH_RTN(b);
            else if (b == pcmf.LASTCMD)
                return true;
        }
    return false;
}

// Three to four tick periods. The count is compared with the end as a
// 16-bit difference, so the pause keeps its length where the count's low
// 16 bits pass 7FFFh.
void pause() {
    pcmf.TIME = static_cast<int16_t>(pc::bios_ticks() + pcc_pause_ticks);
    for (uint16_t n = 0; n < pcc_pause_reads; ++n) {
        auto now = static_cast<int16_t>(pc::bios_ticks());
        if (static_cast<int16_t>(now - pcmf.TIME) > 0) return;
    }
}

int16_t send_protocol(uint8_t c, uint8_t lastb) {
    pcmf.LASTB = lastb;
    return pcccommand(c);
}

} // namespace

void pcc_noslih(uint8_t) {}

// A full ring gives up its oldest byte for the new one, so that what is
// taken afterwards is the newest 1024 bytes in the order they came, with no
// byte twice.
void pcc_receive(uint8_t byte) {
    ReceiveRing& r = pcmf.receive_ring;
    if (r.RCA >= static_cast<int16_t>(r.size)) {
        r.BHEAD = static_cast<uint16_t>((r.BHEAD + 1) % r.size);
        --r.RCA;
    }
    ring_store(r, byte);
}

int16_t pcccommand(uint8_t c) {
    bool was_enabled = pc::int_enabled();
    uint8_t held = static_cast<uint8_t>(pcmf.TCRVAL & ~tcr_allow);
    pc::port_out(pcmf.TCR, held);
    pc::port_out(pcmf.PCR, pcr_output_on);
    if (!wait_output_ready(pcc_poll_limit)) return 0;
    pc::port_out(pcmf.TCR, held ^ tcr_protocol);
    pc::port_out(pcmf.PIU1, c);
    pcmf.TEMP = 1;
    if (pcmf.LASTB & 1) pcmf.TEMP = wait_ack() ? 1 : 0;
    pc::port_out(pcmf.PCR, pcr_output_off);
    pause();
    pc::port_out(pcmf.TCR, pcmf.TCRVAL);
    pc::int_restore(was_enabled);
    return pcmf.TEMP;
}

int16_t pcc_command(int16_t b) {
    auto c = static_cast<uint8_t>(b);
    if (c & 0x40) { // a command
        pcmf.LASTCMD = c;
        return send_protocol(c, c == cmd_hello);
    }
    if (c & 0x80) return send_protocol(c & 0x7F, 1); // a parameter to acknowledge
    return send_protocol(c, 0);
}

void pcc_reset() {
    pc::port_out(pcmf.PCR, pcr_modes);
    pc::port_out(pcmf.PCR, pcr_input_on);
}

int16_t pcc_open(int16_t base, int16_t irq) {
    if (pcmf.INSTALL == 1) {
        pcmf.SLIH_RTN = pcc_noslih;
        return 1;
    }
    // The card's lines are 2 to 7 of the first controller; any other would
    // hook a vector that no line of the card raises.
    if (irq < 2 || irq > 7) return 0;
    set_ports(base);
    pcmf.MIDI_LEVEL = static_cast<uint8_t>(irq + 8);
    pcmf.IMASK = static_cast<uint8_t>(~(1u << irq));
    pcc_flush();
    pcc_reset();
    pcmf.LASTCMD = cmd_hello;
    if (!send_protocol(cmd_hello, 1)) {
        pcmf.SLIH_RTN = pcc_noslih;
        return 0;
    }
    pc::port_out(pcmf.PCR, pcr_modes);
    pc::port_out(pcmf.TCR, tcr_serving);
    pc::port_out(pcmf.TCR, tcr_open);
    pcmf.TCRVAL = tcr_open;
    pcmf.INTIP = pc::get_vect(pcmf.MIDI_LEVEL);
    pc::set_vect(pcmf.MIDI_LEVEL, pcc_flih);
    pc::port_out(pc::pic_master_mask, pc::port_in(pc::pic_master_mask) & pcmf.IMASK);
    pcmf.INSTALL = 1;
    pcmf.SLIH_RTN = pcc_receive;
    pcc_reset();
    pcmf.LASTCMD = cmd_answer;
    send_protocol(cmd_answer, 0);
    pc::port_in(pcmf.TSR);
    pc::port_in(pcmf.PIU2);
    bool answered = false;
    for (int32_t n = 0; n < pcc_answer_calls && !answered; ++n) {
        int16_t b = pcc_get();
        answered = b >= 0 && b != 0xFF;
    }
    if (!answered) pcc_close();
    pcmf.SLIH_RTN = pcc_noslih;
    return pcmf.INSTALL;
}

void pcc_close() {
    if (pcmf.INSTALL == 1) {
        pc::port_out(pc::pic_master_mask,
                     pc::port_in(pc::pic_master_mask) | static_cast<uint8_t>(~pcmf.IMASK));
        pc::port_out(pcmf.TCR, static_cast<uint8_t>(pcmf.TCRVAL & ~tcr_allow));
        pc::port_out(pcmf.TCR, 0);
        pcmf.TCRVAL = 0;
        pcmf.LASTCMD = cmd_hello;
        send_protocol(cmd_hello, 1);
        pc::port_out(pcmf.PCR, pcr_modes);
        pc::set_vect(pcmf.MIDI_LEVEL, pcmf.INTIP);
    }
    pcmf.INSTALL = 0;
}

// The count is read before interrupts are disabled: only the handler raises
// it. That read is a look at a variable the handler shares.
int16_t pcc_get() {
    pc::shared_look();
    if (pcmf.receive_ring.RCA <= 0) return -1;
    pc::int_disable();
    int16_t r = ring_take_unchecked(pcmf.receive_ring);
    pc::int_enable();
    return r;
}

int16_t pcc_put(int16_t byte) {
    pc::int_disable();
    pc::port_out(pcmf.PCR, pcr_output_on);
    bool ready = wait_output_ready(pcc_put_polls);
    if (ready) {
        pc::port_out(pcmf.TCR, pcmf.TCRVAL);
        pc::port_out(pcmf.PIU1, static_cast<uint8_t>(byte));
    }
    pc::port_out(pcmf.PCR, pcr_output_off);
    pc::pass_loop(pcc_put_pause);
    pc::int_enable();
    return ready ? 1 : 0;
}

void pcc_flush() {
    bool f = pc::int_save_disable();
    ring_reset(pcmf.receive_ring);
    pc::int_restore(f);
}

void pcc_set_noslih() {
    bool f = pc::int_save_disable();
    pcmf.SLIH_RTN = pcc_noslih;
    pc::int_restore(f);
}

void pcc_set_receiveslih() {
    bool f = pc::int_save_disable();
    pcmf.SLIH_RTN = pcc_receive;
    pc::int_restore(f);
}

void pcc_flih() {
    if (!(pc::port_in(pcmf.TSR) & tsr_raised)) {
        if (pcmf.INTIP) pcmf.INTIP(); // not ours: the previous handler ends it
        return;
    }
    pc::port_out(pcmf.TCR, tcr_serving);
    if (pc::port_in(pcmf.PIU2) & piu2_input_ready) pcmf.SLIH_RTN(pc::port_in(pcmf.PIU0));
    pc::port_out(pc::pic_master_cmd, 0x20);
    pc::port_out(pcmf.TCR, tcr_open);
}
