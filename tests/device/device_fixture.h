// A headless PC whose MIDI wire ends in the simulated instrument (or in a
// peer of the test's own), with the MPU-401 open in UART mode and the
// instrument protocol's modules at their start state.
#pragma once
#include "device/channels.h"
#include "device/connect.h"
#include "device/inst_msg.h"
#include "device/packets.h"
#include "device/panel.h"
#include "device/sysex.h"
#include "device/xfer.h"
#include "harness/headless_pc.h"
#include "harness/module_start.h"
#include "midi/midi_port.h"
#include "midi/mpudvr.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "shell/alloc_log.h"
#include "shell/msgtime.h"
#include "shell/slots.h"
#include "shell/wait.h"
#include "sim/instrument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A far end that answers each whole message it hears with what the test says.
class AnsweringPeer : public pc::MidiPeer {
  public:
    std::function<std::vector<Bytes>(const Bytes&)> answer;
    std::vector<Bytes> heard;
    uint64_t turnaround_us = 1000;

    void on_byte(uint8_t b, uint64_t us) override {
        if (b == 0xF0) msg.clear();
        msg.push_back(b);
        if (b != 0xF7) return;
        heard.push_back(msg);
        if (!answer) return;
        for (const Bytes& a : answer(msg))
            pc::wire_peer_send(a.data(), a.size(), us + turnaround_us);
    }

  private:
    Bytes msg;
};

// A peer's answer to the display request: a text of the given bytes (every
// other message, a press among them, gets none).
inline std::function<std::vector<Bytes>(const Bytes&)> display_reply(const Bytes& text) {
    return [text](const Bytes& m) {
        if (m.size() != 7 || m[5] != 0x7F) return std::vector<Bytes>{};
        Bytes a{0xF0, 0x07, 0x00, 0x64, 0x02, 0x7F};
        a.insert(a.end(), text.begin(), text.end());
        a.push_back(0xF7);
        return std::vector<Bytes>{a};
    };
}

class DeviceTest : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;
    sim::Instrument inst;
    int16_t kind = kind_mpu_uart;
    int16_t wait_setting = 10; // one second: 20 ticks

    void SetUp() override { start("sim"); }
    void TearDown() override {
        midi_close();
        pc::machine_reset();
        pc::wire_attach_peer(nullptr);
    }

    // wire "sim" plugs in the instrument, "peer" the given peer, or "loop", "none".
    void start(const char* wire, pc::MidiPeer* peer = nullptr) {
        midi_close();
        pc::cfg_set("midi", std::string(wire) == "peer" ? "sim" : wire);
        pc::cfg_set("mpu401", "330,2");
        if (peer)
            pc::wire_attach_peer(peer);
        else
            sim::attach_to_wire(inst);
        ASSERT_EQ(harness::open_uart_wire(kind, wait_setting), 1);
    }

    // Runs device code as the program would; the result of the run.
    int run(const std::function<void()>& body) { return hpc.run(body); }
    int16_t run_code(const std::function<int16_t()>& body) {
        int16_t r = 9999;
        int how = hpc.run([&] { r = body(); });
        EXPECT_EQ(how, harness::HeadlessPc::returned) << hpc.end_reason() << "\n" << hpc.screen();
        return r;
    }
    // Lets virtual time pass (the wire and the instrument go on).
    void advance_us(uint64_t us) {
        uint64_t end = pc::now_us() + us;
        while (pc::now_us() < end)
            pc::idle_wait();
    }
    // Bytes towards the PC, starting now.
    void from_instrument(const Bytes& b) { inst.send_now(b, pc::now_us()); }
    // An Esc typed at a virtual time from now.
    void esc_after_us(uint64_t us) { hpc.key_at(pc::now_us() + us, 27); }

    // What the instrument received, of one kind.
    std::vector<const sim::LoggedMessage*> received(sim::MsgKind k) const {
        std::vector<const sim::LoggedMessage*> out;
        for (const auto& m : inst.log)
            if (m.kind == k) out.push_back(&m);
        return out;
    }
    bool screen_has(const std::string& s) const { return hpc.screen_has(s); }
};

// A transfer's buffer made by hand, both sides opened on it.
struct OpenSides {
    uint8_t buf[400] = {};
    explicit OpenSides(int16_t device_id = 0, int16_t host_id = 69, int16_t size = 256) {
        int16_t length = xfer_length(size);
        buf[0] = static_cast<uint8_t>(device_id);
        buf[1] = static_cast<uint8_t>(host_id);
        buf[2] = static_cast<uint8_t>(length & 0xFF);
        buf[3] = static_cast<uint8_t>((length & 0x7F00) >> 8);
        send_bin_data(buf, pk_open);
        get_bin_data(buf, pk_open);
    }
    ~OpenSides() {
        send_bin_data(nullptr, pk_close);
        get_bin_data(nullptr, pk_close);
    }
};
