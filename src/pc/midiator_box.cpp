#include "pc/midiator_box.h"

#include "pc/clock.h"
#include "pc/uart8250.h"
#include "pc/wire.h"

#include <cstdlib>
#include <deque>

namespace pc {

namespace {

constexpr uint64_t power_hold_us = 50'000; // a drop this short is bridged
// From power on to ready: within the host's power-up pause, cdelay(300), at
// its fastest message timing (30 ms).
constexpr uint64_t power_up_us = 20'000;
constexpr size_t input_limit = 4096; // MIDI bytes held for the UART; more are lost
constexpr int model_8bit = 114;
constexpr int model_one_bit = 101;
constexpr size_t transmit_holds = 2;

struct MidiatorBox {
    bool present = false;
    int com = 1;
    int model = midiator_default_model;
    uint8_t mcr = 0;
    bool on = false; // powered, or within a bridged drop
    bool ready = false;
    uint64_t low_since = 0;
    std::string bits; // clocked since the last character
    int port = 0;
    uint8_t lines = 0;
    std::deque<uint8_t> input;
    std::vector<MidiatorChar> log;
    MidiatorFaults faults;
    uint32_t generation = 0; // power events scheduled before a power cycle are void
};

MidiatorBox box;

bool eight_bit() {
    return box.model == model_8bit;
}

void set_lines(uint8_t lines) {
    box.lines = lines;
    uart_set_modem_status(box.com, lines);
}

void idle_lines() {
    set_lines(box.ready && eight_bit() ? msr_cts | msr_dsr : 0);
}

void power_off() {
    box.on = false;
    box.ready = false;
    box.bits.clear();
    box.input.clear();
    ++box.generation;
    idle_lines();
}

void power_up() {
    power_off();
    box.on = true;
    uint32_t gen = box.generation;
    schedule_at(now_us() + power_up_us, [gen] {
        if (!box.present || box.generation != gen) return;
        box.ready = true;
        idle_lines();
    });
}

void on_modem_control(uint8_t mcr) {
    bool had_power = box.mcr & (mcr_dtr | mcr_rts);
    bool power = mcr & (mcr_dtr | mcr_rts);
    bool dtr_rises = !(box.mcr & mcr_dtr) && (mcr & mcr_dtr);
    box.mcr = mcr;
    uint64_t now = now_us();
    if (had_power && !power) {
        box.low_since = now;
        uint32_t gen = box.generation;
        schedule_at(now + power_hold_us, [gen, now] {
            if (box.present && box.generation == gen && box.low_since == now &&
                !(box.mcr & (mcr_dtr | mcr_rts)))
                power_off();
        });
    }
    if (power && !had_power && (!box.on || now - box.low_since > power_hold_us)) {
        power_up();
        return;
    }
    if (dtr_rises && box.ready) box.bits += (mcr & mcr_rts) ? '1' : '0';
}

int bit_at(size_t i) {
    return box.bits[i] == '1' ? 1 : 0;
}

// Bit 7 of the byte and the output port from the bits clocked before it;
// stray bits in front (a power line raised again quickly) are ignored.
int decode_bit7() {
    size_t n = box.bits.size();
    if (eight_bit()) {
        if (n >= 2) box.port = bit_at(n - 2) << 1 | bit_at(n - 1);
        return 0;
    }
    if (n >= 3) {
        box.port = bit_at(n - 2) << 1 | bit_at(n - 1);
        return bit_at(n - 3);
    }
    if (n >= 1 && box.model == model_one_bit) {
        box.port = (box.port & 2) | bit_at(n - 1);
        return 1;
    }
    return 0;
}

void signal_taken() {
    if (box.faults.hold_busy) {
        set_lines(eight_bit() ? msr_dsr : msr_ri);
        return;
    }
    if (eight_bit()) {
        set_lines(msr_dsr);
        set_lines(msr_cts | msr_dsr);
    } else {
        set_lines(static_cast<uint8_t>((box.lines & msr_dcd) | msr_ri));
        set_lines(box.lines & msr_dcd);
    }
}

void on_char(uint8_t c, int data_bits, uint16_t divisor) {
    if (!box.ready) return;
    bool format_ok = eight_bit() ? data_bits == 8 && divisor == 3 : data_bits == 7 && divisor == 4;
    if (!format_ok) {
        box.bits.clear();
        return;
    }
    int bit7 = decode_bit7();
    std::string clocked = box.bits;
    box.bits.clear();
    uint8_t midi = eight_bit() ? c : static_cast<uint8_t>((c & 0x7F) | bit7 << 7);
    box.log.push_back({clocked, c, midi, box.port});
    wire_pc_send(midi);
    // The box tells the host it took the character once it has room for the
    // next: its buffer holds the byte going out and one more.
    uint32_t gen = box.generation;
    wire_when_room(transmit_holds, [gen] {
        if (box.present && box.generation == gen) signal_taken();
    });
}

// The next waiting byte goes to the UART once its receive register is free.
void feed() {
    if (box.input.empty() || uart_receive_full(box.com)) return;
    uint8_t b = box.input.front();
    box.input.pop_front();
    if (!eight_bit())
        set_lines(static_cast<uint8_t>((box.lines & ~msr_dcd) | ((b & 0x80) ? msr_dcd : 0)));
    uart_receive(box.com, b);
}

const SerialDevice box_device = {on_char, on_modem_control, feed};

} // namespace

void midiator_install(int com, int model) {
    midiator_remove();
    MidiatorFaults faults = box.faults;
    uint32_t gen = box.generation;
    box = MidiatorBox{};
    box.faults = faults;
    box.generation = gen + 1;
    box.present = true;
    box.com = com;
    box.model = model;
    box.mcr = uart_modem_control(com);
    uart_attach(com, &box_device);
    if (box.mcr & (mcr_dtr | mcr_rts)) power_up();
}

void midiator_remove() {
    if (!box.present) return;
    power_off();
    uart_attach(box.com, nullptr);
    box.present = false;
}

bool midiator_present() {
    return box.present;
}
bool midiator_ready() {
    return box.present && box.ready;
}
MidiatorFaults& midiator_faults() {
    return box.faults;
}
const std::vector<MidiatorChar>& midiator_log() {
    return box.log;
}
void midiator_clear_log() {
    box.log.clear();
}

void midiator_midi_in(uint8_t byte) {
    if (!box.present || !box.ready || box.input.size() >= input_limit) return;
    box.input.push_back(byte);
    feed();
}

bool parse_midiator_setting(const std::string& value, int* com, int* model) {
    if (value.empty() || value == "none") return false;
    char* end = nullptr;
    long c = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || (c != 1 && c != 2)) return false;
    *com = static_cast<int>(c);
    *model = midiator_default_model;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != ',') return true;
    const char* s = end + 1;
    long m = std::strtol(s, &end, 10);
    if (end != s && m >= 0 && m <= 255) *model = static_cast<int>(m);
    return true;
}

} // namespace pc
