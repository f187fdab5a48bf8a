// Whatever the instrument's side puts on the wire, received as one System
// Exclusive message (filtered or not) and as a transfer's data packet.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_drive.h"

#include "harness/module_start.h"

#include "device/packets.h"
#include "device/sysex.h"
#include "device/xfer.h"
#include "midi/midi_port.h"
#include "midi/mpudvr.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "pc/wire.h"
#include "shell/alloc_log.h"
#include "shell/msgtime.h"
#include "shell/slots.h"
#include "shell/wait.h"

namespace {

class Silent : public pc::MidiPeer {
  public:
    void on_byte(uint8_t, uint64_t) override {}
};

void start() {
    static Silent peer;
    pc::boot_headless(fuzz_drive());
    pc::cfg_set("midi", "sim");
    pc::cfg_set("mpu401", "330,2");
    pc::wire_attach_peer(&peer);
    harness::open_uart_wire(kind_mpu_uart, 2);
}

} // namespace

// The first byte chooses the receiver and its limit; the rest arrives from
// the instrument's side at once. Keys end every wait for a key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t choice = data[0];
    start();
    pc::wire_peer_send(data + 1, size - 1, pc::now_us());
    pc::script_keys("        ");
    try {
        if (choice & 0x80) {
            uint8_t sides[400] = {0, 69};
            int16_t length = xfer_length(256);
            sides[2] = static_cast<uint8_t>(length & 0xFF);
            sides[3] = static_cast<uint8_t>((length & 0x7F00) >> 8);
            send_bin_data(sides, pk_open);
            get_bin_data(sides, pk_open);
            std::vector<uint8_t> buf(300);
            get_bin_data(buf.data(), static_cast<int16_t>(choice & 0x3F));
            send_bin_data(nullptr, pk_close);
            get_bin_data(nullptr, pk_close);
        } else {
            int16_t limit = static_cast<int16_t>((choice & 0x3F) * 8 + 1);
            std::vector<uint8_t> buf(size_t(limit) + 1);
            sys_excl_in(buf.data(), choice & 0x40 ? static_cast<int16_t>(-limit) : limit);
        }
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    midi_close();
    pc::machine_reset();
    pc::wire_attach_peer(nullptr);
    return 0;
}
