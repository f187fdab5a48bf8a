// A headless PC with the machine built from the given wire and card
// settings, the MIDI layer and the shared slots at their start state, and
// common slot 3 open so that the port operations act. Cards other than the
// MPU-401 are absent unless the settings name them.
#pragma once
#include "harness/headless_pc.h"
#include "midi/keymidi.h"
#include "midi/midi_port.h"
#include "midi/mpudvr.h"
#include "midi/mvmidi.h"
#include "midi/pcmf.h"
#include "midi/sbcdvr.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "shell/msgtime.h"
#include "shell/slots.h"
#include "shell/wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// The EOIs among the port writes traced.
inline std::vector<pc::PortAccess> eoi_writes() {
    std::vector<pc::PortAccess> out;
    for (const pc::PortAccess& w : pc::port_writes())
        if (w.port == pc::pic_master_cmd || w.port == pc::pic_slave_cmd) out.push_back(w);
    return out;
}

// An interface kind with the card that pc.cfg puts in for it.
struct CardKind {
    const char* name;
    int16_t kind;
    const char* key; // the pc.cfg setting that puts the card in
    const char* value;
    const char* mpu;
    int16_t address;
    int16_t irq;
};

// One interrupt line as a driver uses it.
struct LineCase {
    int irq;
    uint8_t vector;
    uint16_t mask_port;
    uint8_t bit;
};

class MidiFixture : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;

    void SetUp() override { start_machine("none", "330,2"); }
    void TearDown() override { pc::machine_reset(); }

    using Settings = std::initializer_list<std::pair<const char*, const char*>>;

    void start_machine(const char* wire, const char* card, Settings more = {}) {
        pc::cfg_set("midi", wire);
        pc::cfg_set("mpu401", card);
        for (const char* key :
             {"sblaster", "musicfeature", "com1", "com2", "midiator", "c1", "mediavision"})
            pc::cfg_set(key, "none");
        for (const auto& [key, value] : more)
            pc::cfg_set(key, value);
        pc::machine_start();
        mpudvr_reset();
        sbcdvr_reset();
        pcmf_reset();
        keymidi_reset();
        mvmidi_reset();
        midi_port_reset();
        slots_reset();
        msgtime_reset();
        time_par = 0;
        common('w', 3, 1);
    }

    // Lets virtual time pass; events (wire bytes, interrupts) happen on the way.
    void advance_us(uint64_t us) {
        uint64_t end = pc::now_us() + us;
        while (pc::now_us() < end)
            pc::idle_wait();
    }

    // Runs code that may show a report and wait for a key; one key is typed.
    int run_with_key(const std::function<void()>& body) {
        hpc.keys(" ");
        return hpc.run(body);
    }

    // Every byte the ring gives back until it reports nothing or overrun.
    std::vector<int16_t> drain() {
        std::vector<int16_t> got;
        for (int16_t c = mcc_get(); c >= 0; c = mcc_get())
            got.push_back(c);
        return got;
    }
};
