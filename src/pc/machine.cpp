#include "pc/machine.h"

#include "pc/config.h"
#include "pc/interrupts.h"
#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/ports.h"

#include <cstdlib>
#include <vector>

namespace pc {

namespace {

std::vector<WireReceiver> midi_ins;

void fan_out(uint8_t byte) {
    for (WireReceiver r : midi_ins)
        r(byte);
}

} // namespace

bool parse_card_setting(const std::string& value, uint16_t* base, int* irq) {
    if (value == "none" || value.empty()) return false;
    char* end = nullptr;
    unsigned long b = std::strtoul(value.c_str(), &end, 16);
    if (end == value.c_str() || b > 0xFFFF) return false;
    *base = static_cast<uint16_t>(b);
    *irq = irq_unwired;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != ',') return true;
    std::string line = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.rfind("none", 0) == 0) return true;
    long n = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() && n >= 0 && n <= 15) *irq = static_cast<int>(n);
    return true;
}

void machine_reset() {
    wire_reset();
    mpu401_remove();
    mpu401_faults() = Mpu401Faults{};
    mpu401_clear_log();
    midi_ins.clear();
    ports_reset();
    interrupts_reset();
    pic_reset();
}

void machine_start() {
    MidiPeer* peer = wire_peer(); // the program's main plugged it in; it stays
    machine_reset();
    wire_attach_peer(peer);
    wire_set_pc_receiver(fan_out);
    wire_configure(cfg_get("midi", "sim"));
    uint16_t base;
    int irq;
    if (parse_card_setting(cfg_get("mpu401", "330,2"), &base, &irq)) {
        mpu401_install(base, irq);
        machine_add_midi_in(mpu401_midi_in);
    }
}

void machine_add_midi_in(WireReceiver r) {
    midi_ins.push_back(r);
}

} // namespace pc
