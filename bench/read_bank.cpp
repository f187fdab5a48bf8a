// How close the instrument dialogue comes to what MIDI allows: on the headless
// PC's virtual clock, open the simulated instrument (identity and handshake),
// load its whole directory (Mode 2) and read every object of its default bank,
// then compare the time taken with the least time the wire needs for the same
// bytes, every packet and ACK in both directions at 320 us a byte (31250
// baud). The dialogue is stop and wait, so the bytes of the two directions
// add up. The instrument answers at once, so what is left over is the host's:
// the polling pauses the receive prescribes (ten message-time units while
// waiting for a message, one while collecting it) and anything of ours.
// A second run does the same with the keyboard script spent, as a headless
// test would after its last key.
// Usage: bench_read_bank [limit ratio, default 1.5]; it fails when kind 0,
// with the script held or spent, is above the limit.
#include "device/connect.h"
#include "device/objread.h"
#include "midi/midi_port.h"
#include "objects/objstore.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/chain.h"
#include "app/main.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/wait.h"
#include "sim/instrument.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Run {
    bool done;
    int objects;
    long object_bytes;
    uint64_t taken_us;
    uint64_t wire_bytes;
    uint64_t awaited;   // messages the host waited for
    uint64_t exchanges; // each ends with the port layer's reset
};

uint64_t wire_bytes(const sim::Instrument& inst) {
    uint64_t n = 0;
    for (const sim::LoggedMessage& m : inst.log)
        n += m.bytes.size();
    for (const sim::SentMessage& m : inst.sent)
        n += m.bytes.size();
    return n;
}

// Open, load the directory of every zone, read each object listed.
void open_and_read(Run& run) {
    uint8_t device_info[device_info_bytes] = {0, 0, 0, 0, 0, 0, 5, 0};
    if (con_px(0, -host_id_default, device_info) != 0) return;
    common('w', 3, 1); // open: the port layer passes bytes again
    dir_request req{&param_table[type_row], 0, host_id_default, transfer_size, all_zones_filter};
    chain_link* dev_dir = read_directory(&req, dir_reply_size);
    if (!dev_dir) return;
    mem_obj* buffer = open_object_buffer();
    for (chain_link* l = dev_dir; l; l = l->next) {
        const obj_dir* e = static_cast<const obj_dir*>(l->data);
        int16_t r =
            get_ob(0, host_id_default, buffer, object_buffer_size, e->type, e->id, device_info);
        if (r <= 0) return;
        run.objects++;
        run.object_bytes += r;
    }
    close_object_buffer();
    dechain(dev_dir);
    run.done = true;
}

Run measure(const std::string& dir, int16_t kind, bool script_held) {
    pc::boot_headless(dir);
    static sim::Instrument inst;
    sim::Settings s = sim::default_settings();
    s.turnaround_us = 0;
    inst.reset(s);
    sim::store_default_bank(inst.store, s.device_id);
    sim::attach_to_wire(inst);
    pc::cfg_set("midi", "sim");
    pc::cfg_set("mpu401", "330,2");
    pc::machine_start();
    slots_reset();
    params_reset();
    time_par = 10;
    midi_wait = 10;
    common('w', 269, kind);
    Run run{};
    // A key due far ahead keeps the script from counting as spent.
    if (script_held) pc::script_key_at(36'000'000'000ull, 'z');
    try {
        if (midi_open(0x330, 2, kind, 0x220, 2) != 1) return run;
        common('w', 3, 1);
        uint64_t t0 = pc::now_us();
        open_and_read(run);
        run.taken_us = pc::now_us() - t0;
        midi_close();
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    run.wire_bytes = wire_bytes(inst);
    run.awaited = inst.sent.size();
    for (const sim::LoggedMessage& m : inst.log)
        if (m.kind == sim::MsgKind::sync && m.bytes.size() > 3 && m.bytes[3] == 0x7B)
            run.exchanges++;
    if (!run.done)
        for (int r = 1; r <= pc::screen_rows; r++)
            std::printf("| %s\n", pc::con_row_text(r).c_str());
    pc::machine_reset();
    pc::wire_attach_peer(nullptr);
    return run;
}

// The most the receive's prescribed polling can add to one awaited message:
// a 10-unit pause while waiting for it and a 1-unit pause at its end, units
// of a millisecond at the normal message timing.
constexpr double polling_allowance_us = 11000.0;

double report(const char* what, const Run& r) {
    double least = double(r.wire_bytes) * double(pc::midi_byte_us);
    double ratio = least > 0 ? double(r.taken_us) / least : 0.0;
    double allowed = least + double(r.awaited) * polling_allowance_us;
    std::printf("%s: %s, %d objects (%ld bytes), %.3f s taken, %.3f s on the wire "
                "(%llu bytes at 320 us): ratio %.3f\n",
                what, r.done ? "complete" : "STOPPED", r.objects, r.object_bytes,
                double(r.taken_us) / 1e6, least / 1e6, (unsigned long long)r.wire_bytes, ratio);
    std::printf("  with the prescribed polling pauses (%llu messages awaited, at most 11 ms "
                "each): %.3f s allowed, ratio %.3f\n",
                (unsigned long long)r.awaited, allowed / 1e6, double(r.taken_us) / allowed);
    return r.done ? ratio : 1e9;
}

// Kind 0 ends every exchange with the card's reset, whose pause of 1000
// counted-loop passes the PC charges at 1 us a pass.
void report_resets(const Run& r) {
    double each = 1000.0 / pc::pass_loops_per_second;
    std::printf("  of the time over the wire: %llu exchanges ended by the MPU-401 reset, its "
                "pause %.0f ms each: %.3f s\n",
                (unsigned long long)r.exchanges, each * 1000, double(r.exchanges) * each);
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? std::atof(argv[1]) : 1.5;
    std::string dir = (std::filesystem::temp_directory_path() / "tavro-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 2;
    Run held = measure(dir, kind_mpu, true);
    Run uart = measure(dir, kind_mpu_uart, true);
    Run spent = measure(dir, kind_mpu, false);
    pc::reset();
    std::filesystem::remove_all(dir);
    double ratio = report("Open and read the bank, MPU-401 (kind 0)", held);
    report_resets(held);
    report("The same, MPU-401 UART only (kind 4)", uart);
    double spent_ratio = report("The same, kind 0, with the keyboard script spent", spent);
    std::printf("limit %.2f\n", limit);
    return ratio <= limit && spent_ratio <= limit ? 0 : 1;
}
