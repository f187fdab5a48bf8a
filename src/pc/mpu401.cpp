#include "pc/mpu401.h"

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "pc/wire.h"

#include <deque>

namespace pc {

namespace {

constexpr uint8_t ack_byte = 0xFE;
constexpr uint8_t status_busy = 0x40;
constexpr uint8_t status_empty = 0x80;
// The card's UART holds the byte it is sending: it takes the next from the
// host once that one has gone.
constexpr size_t transmit_holds = 1;

struct Mpu401Card {
    bool present = false;
    uint16_t base = mpu401_default_base;
    int irq = mpu401_default_irq;
    bool uart = false;
    bool thru = false;
    bool line_high = false;
    uint8_t last_read = 0xFF;
    std::deque<uint8_t> to_host;
    std::vector<uint8_t> commands;
    Mpu401Faults faults;
    uint32_t generation = 0; // acknowledges scheduled before a reset are void
};

Mpu401Card card;

void drive_line(bool high) {
    if (card.irq == irq_unwired || card.faults.no_irq) high = false;
    if (high == card.line_high) return;
    card.line_high = high;
    irq_set(card.irq, high);
}

void to_host(uint8_t b) {
    card.to_host.push_back(b);
    drive_line(true);
}

void acknowledge() {
    if (!card.faults.no_ack) to_host(ack_byte);
}

// The card acts on a command: bytes already waiting for the host stay ahead
// of the acknowledge, so the driver sees MIDI data that came before it.
void act(uint8_t c) {
    if (card.uart) {
        if (c != 0xFF) return;
        card.uart = false;
        if (!card.faults.uart_reset_silent) acknowledge();
        return;
    }
    acknowledge();
    switch (c) {
    case 0xFF:
        break;
    case 0x3F:
        card.uart = true;
        break;
    case 0xAC:
        if (!card.faults.no_ack) to_host(mpu401_version);
        break;
    case 0xAD:
        if (!card.faults.no_ack) to_host(mpu401_revision);
        break;
    case 0x89:
        card.thru = true;
        break;
    case 0x33:
    case 0x88:
        card.thru = false;
        break;
    default:
        break;
    }
}

void command(uint8_t c) {
    card.commands.push_back(c);
    if (card.faults.ack_delay_us == 0) {
        act(c);
        return;
    }
    uint32_t gen = card.generation;
    schedule_at(now_us() + card.faults.ack_delay_us, [gen, c] {
        if (card.present && card.generation == gen) act(c);
    });
}

uint8_t read_data() {
    if (card.to_host.empty()) return card.last_read;
    card.last_read = card.to_host.front();
    card.to_host.pop_front();
    // A new edge for the next byte: one byte per interrupt.
    drive_line(false);
    if (!card.to_host.empty()) drive_line(true);
    return card.last_read;
}

uint8_t read_status() {
    uint8_t s = 0;
    if (card.faults.busy || !wire_pc_ready(transmit_holds)) s |= status_busy;
    if (card.to_host.empty()) s |= status_empty;
    return s;
}

} // namespace

void mpu401_install(uint16_t base, int irq) {
    mpu401_remove();
    Mpu401Faults faults = card.faults;
    uint32_t gen = card.generation;
    card = Mpu401Card{};
    card.faults = faults;
    card.generation = gen + 1;
    card.present = true;
    card.base = base;
    card.irq = irq;
    port_map(
        base, 2, [](uint16_t port) { return port == card.base ? read_data() : read_status(); },
        [](uint16_t port, uint8_t v) {
            if (port != card.base) {
                command(v);
                return;
            }
            if (card.uart) wire_pc_send(v); // intelligent mode: no track is playing
        });
}

void mpu401_remove() {
    if (!card.present) return;
    drive_line(false);
    port_unmap(card.base, 2);
    card.present = false;
    card.to_host.clear();
    ++card.generation;
}

bool mpu401_present() {
    return card.present;
}
Mpu401Faults& mpu401_faults() {
    return card.faults;
}
bool mpu401_uart_mode() {
    return card.uart;
}
bool mpu401_thru_on() {
    return card.thru;
}
const std::vector<uint8_t>& mpu401_commands() {
    return card.commands;
}
void mpu401_clear_log() {
    card.commands.clear();
}
size_t mpu401_pending_input() {
    return card.to_host.size();
}

void mpu401_midi_in(uint8_t byte) {
    if (card.present && card.uart) to_host(byte);
}

} // namespace pc
