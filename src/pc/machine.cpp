/*
 * Builds the simulated PC's sound and serial hardware from the configuration and takes it down
 * again. machine_start resets everything, connects the MIDI wire and runs the installers, which
 * read their settings and register a MIDI input with machine_add_midi_in when their device is
 * present. Bytes arriving on the wire then go through fan_out to the registered receivers.
 * machine_finish_output gives pending output time to leave before it closes the wire.
 */
#include "pc/machine.h"

#include "pc/c1_resident.h"
#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/config.h"
#include "pc/interrupts.h"
#include "pc/media_vision.h"
#include "pc/midiator_box.h"
#include "pc/mpu401.h"
#include "pc/music_feature.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "pc/sb_dsp.h"
#include "pc/uart8250.h"

#include <cstdlib>
#include <vector>

namespace pc {

namespace {

// Kept in order of installation, which is also the order in which fan_out delivers a byte.
std::vector<WireReceiver> midi_ins;

void fan_out(uint8_t byte) {
    for (WireReceiver r : midi_ins)
        r(byte);
}

// The match is exact, so "Yes" counts as no.
bool setting_yes(const std::string& key) {
    std::string v = cfg_get(key, "none");
    return v == "yes" || v == "1" || v == "present";
}

void install_mpu401() {
    uint16_t base;
    int irq;
    if (!parse_card_setting(cfg_get("mpu401", "330,2"), &base, &irq)) return;
    mpu401_install(base, irq);
    machine_add_midi_in(mpu401_midi_in);
}

void install_sound_blaster() {
    uint16_t base;
    int irq;
    uint8_t major, minor;
    if (!parse_sb_setting(cfg_get("sblaster", "none"), &base, &irq, &major, &minor)) return;
    sb_install(base, irq, major, minor);
    machine_add_midi_in(sb_midi_in);
}

void install_music_feature() {
    uint16_t base;
    int irq;
    if (!parse_card_setting(cfg_get("musicfeature", "none"), &base, &irq)) return;
    music_feature_install(base, irq);
    machine_add_midi_in(music_feature_midi_in);
}

// A MIDIator needs its port's UART: the COM port it hangs on has one at the
// port's usual address unless pc.cfg gives that port another.
void install_serial() {
    static const uint16_t bases[2] = {com1_base, com2_base};
    static const int irqs[2] = {com1_irq, com2_irq};
    int box_com = 0, model = 0;
    bool box = parse_midiator_setting(cfg_get("midiator", "none"), &box_com, &model);
    for (int com = 1; com <= 2; ++com) {
        uint16_t base = bases[com - 1];
        int irq = irqs[com - 1];
        // The parse runs first and overwrites the usual values only on success, so a configured
        // address wins and a port needed just for the box keeps the defaults.
        if (parse_card_setting(cfg_get(com == 1 ? "com1" : "com2", "none"), &base, &irq) ||
            (box && box_com == com))
            uart_install(com, base, irq);
    }
    if (!box) return;
    midiator_install(box_com, model);
    machine_add_midi_in(midiator_midi_in);
}

void install_toolkit_drivers() {
    if (setting_yes("c1")) {
        c1_resident_install();
        machine_add_midi_in(c1_midi_in);
    }
    if (setting_yes("mediavision")) {
        media_vision_install();
        machine_add_midi_in(media_vision_midi_in);
    }
}

} // namespace

bool parse_card_setting(const std::string& value, uint16_t* base, int* irq) {
    if (value == "none" || value.empty()) return false;
    char* end = nullptr;
    // The address is hexadecimal without needing a prefix, while the line after the comma is
    // decimal: "330,2" gives 0x330 and 2.
    unsigned long b = std::strtoul(value.c_str(), &end, 16);
    // Rejected before either output is written; install_serial relies on that to keep its
    // defaults.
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
    // A line that is no number or lies outside 0 to 15 leaves the card unwired but still
    // installed.
    if (end != line.c_str() && n >= 0 && n <= 15) *irq = static_cast<int>(n);
    return true;
}

void machine_reset() {
    wire_reset();
    mpu401_remove();
    sb_remove();
    sb_faults() = SbFaults{};
    sb_clear_log();
    music_feature_remove();
    music_feature_faults() = MusicFeatureFaults{};
    music_feature_clear_log();
    midiator_remove();
    midiator_faults() = MidiatorFaults{};
    midiator_clear_log();
    uarts_reset();
    c1_resident_remove();
    media_vision_remove();
    mpu401_faults() = Mpu401Faults{};
    mpu401_clear_log();
    // machine_add_midi_in doesn't look for duplicates, so receivers left over from an earlier
    // start would get each byte twice.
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
    install_mpu401();
    install_sound_blaster();
    install_music_feature();
    install_serial();
    install_toolkit_drivers();
}

void machine_finish_output(uint64_t within_us) {
    uint64_t deadline = now_us() + within_us;
    // Waits for the wire and the C1 driver together, but no longer than within_us; the wire is
    // closed even if output is still pending.
    while (wire_pending_out() + c1_resident_pending_out() > 0 && now_us() < deadline)
        clock_wait_event(deadline);
    wire_close();
}

void machine_add_midi_in(WireReceiver r) {
    midi_ins.push_back(r);
}

} // namespace pc
