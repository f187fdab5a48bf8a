/*
 * Emulates the card as one global state object behind a block of sixteen ports. Host writes either
 * go to the wire or feed a small command parser, depending on a control register bit. Answers and
 * incoming MIDI share one queue, which the host drains a byte at a time. The interrupt line is
 * derived from that queue and two enable settings, so code that changes any of them calls
 * update_line afterwards.
 */
#include "pc/music_feature.h"

#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "pc/wire.h"

#include <deque>

namespace pc {

namespace {

constexpr uint16_t piu0 = 0, piu1 = 1, piu2 = 2, pcr = 3, tcr = 8, tsr = 0x0C;
constexpr uint16_t port_span = 0x10;
constexpr uint8_t piu2_output_ready = 0x01;
constexpr uint8_t piu2_input_ready = 0x08;
constexpr uint8_t piu2_echo = 0x80;
constexpr uint8_t tcr_enable = 0x80, tcr_allow = 0x40, tcr_protocol = 0x10;
constexpr size_t host_limit = 4096; // bytes the card holds for the host; more are lost
// The card's processor keeps a few MIDI bytes for its UART: the driver's put
// looks at the ready bit only ten times before it gives up.
constexpr size_t transmit_holds = 4;

// The echo mark travels with its byte, so answers and MIDI data can share one queue in arrival
// order.
struct HostByte {
    uint8_t byte;
    bool echo;
};

// The card's commands: the parameters each takes and whether it answers.
struct CardCommand {
    uint8_t code;
    int params;
    bool answers;
};

const CardCommand card_commands[] = {
    {0xE5, 0, true}, // echoed
    {0xD0, 0, true}, // answered through the interrupt
    {0xE2, 5, true}, // MIDI set-up; the fifth parameter is THRU
};

struct MusicFeatureCard {
    bool present = false;
    uint16_t base = music_feature_default_base;
    int irq = music_feature_default_irq;
    uint8_t tcr = 0;
    bool input_ready_on = false;  // PCR 09h
    bool output_ready_on = false; // PCR 05h
    bool line_high = false;
    bool thru = false;
    // Returned again when the host reads an empty queue; FFh until a first byte has been read.
    uint8_t last_read = 0xFF;
    // Points into card_commands, or is null after an unknown command, whose parameters are then
    // dropped.
    const CardCommand* command = nullptr; // the command taking parameters
    int params_got = 0;
    std::deque<HostByte> to_host;
    std::vector<ProtocolByte> log;
    MusicFeatureFaults faults;
};

MusicFeatureCard card;

// Leaves out wiring and the no_irq fault, so TSR can show bit 7 while the interrupt line stays
// low.
bool raising() {
    return !card.to_host.empty() && card.input_ready_on &&
           (card.tcr & (tcr_enable | tcr_allow)) == (tcr_enable | tcr_allow);
}

// Calls irq_set on changes only. With two bytes queued, reading the first leaves the line high,
// without a new edge for the second.
void update_line() {
    bool high = raising() && card.irq != irq_unwired && !card.faults.no_irq;
    if (high == card.line_high) return;
    card.line_high = high;
    irq_set(card.irq, high);
}

void to_host(uint8_t b, bool echo) {
    if (card.to_host.size() >= host_limit) return;
    card.to_host.push_back({b, echo});
    update_line();
}

// An unanswered value of 0 matches nothing here, since a command code has bit 6 set.
void answer(uint8_t code) {
    if (!card.faults.no_echo && code != card.faults.unanswered) to_host(code, true);
}

void protocol_byte(uint8_t b) {
    if (b & 0x40) {
        card.command = nullptr;
        for (const CardCommand& c : card_commands)
            if (c.code == b) card.command = &c;
        card.params_got = 0;
        if (card.command && card.command->params == 0 && card.command->answers) answer(b);
        return;
    }
    // Counts up to the last parameter: after E2h, the bytes 00 00 00 00 01 turn THRU on at the
    // fifth and queue E2h as the answer. A sixth is ignored until another command resets the
    // count.
    if (!card.command || card.params_got >= card.command->params) return;
    if (++card.params_got < card.command->params) return;
    if (card.command->code == 0xE2) card.thru = b != 0;
    if (card.command->answers) answer(card.command->code);
}

void write_piu1(uint8_t v) {
    bool protocol = card.tcr & tcr_protocol;
    card.log.push_back({v, protocol});
    if (protocol)
        protocol_byte(v);
    else
        wire_pc_send(v);
}

void write_pcr(uint8_t v) {
    if (v & 0x80) { // mode set: both ready bits off
        card.input_ready_on = false;
        card.output_ready_on = false;
    } else {
        // Bits 1 to 3 pick the ready bit and bit 0 its new state: 09h gives bit 4 on, 05h bit 2
        // on, 04h bit 2 off.
        int bit = (v >> 1) & 7;
        bool on = v & 1;
        if (bit == 4) card.input_ready_on = on;
        if (bit == 2) card.output_ready_on = on;
    }
    update_line();
}

uint8_t read_piu0() {
    if (card.to_host.empty()) return card.last_read;
    card.last_read = card.to_host.front().byte;
    card.to_host.pop_front();
    update_line();
    return card.last_read;
}

uint8_t read_piu2() {
    uint8_t v = 0;
    if (card.output_ready_on && !card.faults.not_ready && wire_pc_ready(transmit_holds))
        v |= piu2_output_ready;
    if (card.input_ready_on && !card.to_host.empty()) {
        v |= piu2_input_ready;
        // Describes the front byte, so the host has to read PIU2 before PIU0, which removes that
        // byte.
        if (card.to_host.front().echo) v |= piu2_echo;
    }
    return v;
}

uint8_t read_port_at(uint16_t port) {
    switch (port - card.base) {
    case piu0:
        return read_piu0();
    case piu2:
        return read_piu2();
    case tsr:
        return raising() ? 0x80 : 0x00;
    default:
        return 0xFF;
    }
}

void write_port_at(uint16_t port, uint8_t v) {
    switch (port - card.base) {
    case piu1:
        write_piu1(v);
        break;
    case pcr:
        write_pcr(v);
        break;
    case tcr:
        card.tcr = v;
        update_line();
        break;
    default:
        break;
    }
}

} // namespace

void music_feature_install(uint16_t base, int irq) {
    // Removal comes first because it needs the old base and irq to unmap the ports and lower the
    // line. The faults are carried over the reset, so tests may set them before installing.
    music_feature_remove();
    MusicFeatureFaults faults = card.faults;
    card = MusicFeatureCard{};
    card.faults = faults;
    card.present = true;
    card.base = base;
    card.irq = irq;
    port_map(base, port_span, read_port_at, write_port_at);
}

void music_feature_remove() {
    if (!card.present) return;
    // With the queue empty raising() is false, so update_line drops a line that was high.
    card.to_host.clear();
    update_line();
    port_unmap(card.base, port_span);
    card.present = false;
}

bool music_feature_present() {
    return card.present;
}
MusicFeatureFaults& music_feature_faults() {
    return card.faults;
}
bool music_feature_thru_on() {
    return card.thru;
}
const std::vector<ProtocolByte>& music_feature_log() {
    return card.log;
}
void music_feature_clear_log() {
    card.log.clear();
}
size_t music_feature_pending_input() {
    return card.to_host.size();
}
uint8_t music_feature_tcr() {
    return card.tcr;
}

// Skips answer(), so the no_echo and unanswered faults do not hold these bytes back; the queue
// limit still applies.
void music_feature_to_host(uint8_t byte, bool echo) {
    if (card.present) to_host(byte, echo);
}

void music_feature_midi_in(uint8_t byte) {
    if (card.present) to_host(byte, false);
}

} // namespace pc
