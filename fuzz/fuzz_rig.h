// The road a user takes with what was loaded, for fuzz targets: the headless
// PC with the simulated instrument and its default bank on the MIDI wire, the
// shipped definition sets and their caches on drive C:, object files read
// through GET's dialog into the memory list, Edit, List and Print's front end
// on the selected objects, and the lookup walked into every record and
// object that a field names.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "fuzz_drive.h"

#include "device/objwrite.h"
#include "editor/audition.h"
#include "editor/codec.h"
#include "editor/frontend.h"
#include "editor/image.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "harness/module_start.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "pc/wire.h"
#include "shell/chain.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/window.h"
#include "sim/instrument.h"
#include "sim/store.h"

namespace rig {

constexpr int16_t host_id = 69;
// The instrument's identity record; byte 6 is its setup version.
inline uint8_t device_info[8];
// The setup versions whose definition sets are shipped (sets 01, 03, 04, 05).
constexpr int16_t versions[4] = {1, 3, 4, 5};

inline sim::Instrument& instrument() {
    static sim::Instrument inst;
    return inst;
}

// Runs program code until it returns, ends the program or waits on a spent
// script. A key far in the future keeps the script from counting as spent
// while the program waits for the instrument, so that such waits run to
// their own ends.
inline void run(const std::function<void()>& body) {
    pc::script_key_at(pc::now_us() + 36'000'000'000ull, ' ');
    try {
        body();
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
}

// The shipped definition files of data/ on the drive, and each set's cache
// built from them by the loader (as Edit, F, A does): once a process.
inline void install_shipped_sets() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int16_t set : versions) {
        for (const char* ext : {"stn", "ext", "ohs"}) {
            char name[struct_name_size];
            struct_file_name(name, set, ext);
            std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/data/" + name, std::ios::binary);
            std::ofstream out(fuzz_drive() + "/" + name, std::ios::binary | std::ios::trunc);
            out << in.rdbuf();
        }
    }
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    tables_reset();
    for (int16_t set : versions) {
        int16_t *entbl = nullptr, *extbl = nullptr;
        type_desc* ohsidx = nullptr;
        uint8_t info[8] = {};
        pc::script_clear();
        pc::script_key('0' + set);
        run([&] { get_struct(gs_build, &entbl, &extbl, &ohsidx, info); });
    }
    tables_reset();
    pc::reset();
}

// Every module at its start, the instrument (default bank, setup version
// given) on the wire behind an MPU-401 in UART mode, the object_buffer open
// and the main screen's window at level 0.
inline void start(int16_t version) {
    install_shipped_sets();
    pc::boot_headless(fuzz_drive());
    sim::Instrument& inst = instrument();
    inst.reset();
    sim::store_default_bank(inst.store, 0);
    pc::cfg_set("midi", "sim");
    pc::cfg_set("mpu401", "330,2");
    sim::attach_to_wire(inst);
    harness::open_uart_wire(kind_mpu_uart, 10);
    harness::reset_editor_modules();
    objfile_reset();
    audition_reset();
    parscreen_reset();
    objwrite_reset();
    const uint8_t info[8] = {0x64, 0, 1, 0, 5, 2, 5, 12};
    std::memcpy(device_info, info, sizeof info);
    device_info[6] = uint8_t(version);
    open_object_buffer();
    win_on(0, 1, 1, 80, 25, 1, 7);
}

// What a run left: files closed, heaps freed, the wire unplugged.
inline void finish() {
    pc::script_clear();
    objfile_reset();
    midi_close();
    pc::machine_reset();
    pc::wire_attach_peer(nullptr);
    tables_reset();
    objstore_reset();
    pc::reset();
}

// An object image that holds `held` bytes, appended to the memory list.
inline chain_link* add_image(chain_link* root, const uint8_t* image, size_t held, bool selected) {
    mem_obj* b = object_buffer;
    init_obj_buffer(b);
    std::memcpy(mem_obj_data(b), image, held);
    b->dir.type = held > 0 ? image[0] : 0;
    b->dir.id = held > 1 ? image[1] : 0;
    b->dir.size = int32_t(held);
    b->dir.zone = uint32_t(ram_marker);
    std::memset(b->dir.name, 0, sizeof b->dir.name);
    std::strcpy(b->dir.name, "fuzz");
    b->dir.term = 0;
    b->dir.mark = uint8_t(mark_tav | (selected ? mark_selected : 0));
    int16_t err = 0;
    return add_mem_obj(root, b, root ? 1 : 0, &err);
}

// The instrument's default bank appended to the memory list.
inline chain_link* add_bank(chain_link* root, bool selected) {
    for (const sim::StoredObject& o : instrument().store.objects)
        root = add_image(root, o.data.data(), o.data.size(), selected);
    return root;
}

// Every object of a file read through GET's dialog, one get_fi call an
// object, each appended to the list as GET does; the file closed after.
inline chain_link* load_file(const char* name, mem_obj* buffer, int16_t mode, chain_link* root) {
    pc::script_keys(std::string(name) + "\r");
    pc::script_keys("YYYYYYYY");
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    run([&] {
        for (;;) {
            int16_t r = get_fi(2, buffer, mode, file_name, param_table);
            if (r > 0) {
                int16_t err = 0;
                root = add_mem_obj(root, buffer, root ? 1 : 0, &err);
                if (err == 0 && mode < 0) continue;
            }
            get_fi(2, buffer, close_request, file_name, param_table);
            break;
        }
    });
    pc::script_clear();
    return root;
}

// Edit, List and Print's front end on the selected memory objects after
// the keys (its menus first).
inline void front_end_run(chain_link** memory, chain_link** dev_dir, mem_obj* buffer,
                          int16_t bufsize, int16_t device_id, const std::string& keys) {
    pc::script_keys(keys);
    run([&] {
        edit_lst_obj(1, memory, buffer, bufsize, dev_dir, device_id, host_id, param_table,
                     device_info, ram_marker);
    });
    pc::script_clear();
}

// Print, Memory, Top or All Objects into the file OUT.TXT, then the answer
// key for every question the listing asks (program names, errors).
inline void print_memory(chain_link** memory, int16_t device_id, bool all, char answer) {
    pc::dos_remove("OUT.TXT");
    std::string keys = std::string("PM") + (all ? "A" : "T");
    if (device_id < 0) keys += char('0' + device_info[6]); // the model asked offline
    keys += "FOUT.TXT\r";
    // A printing listing takes and drops the keys that wait while it runs.
    keys += std::string(2000, answer);
    front_end_run(memory, nullptr, object_buffer, object_buffer_size, device_id, keys);
}

// ---- the editor's keys ----

// The keys of an edit, by number (a byte modulo their count): the moves, the
// steps and their widths, the slot, descent and return, Esc, the write back,
// and the keys of a typed value.
constexpr int edit_key_count = 30;
inline void script_edit_key(uint8_t n) {
    static const int extended[] = {pc::scan::up, pc::scan::down, pc::scan::left, pc::scan::right};
    static const char plain[] = ".,><fisd()";
    n = uint8_t(n % edit_key_count);
    if (n < 4)
        pc::script_ext(extended[n]);
    else if (n < 14)
        pc::script_key(plain[n - 4]);
    else if (n == 14)
        pc::script_ext(pc::scan::pgdn);
    else if (n == 15)
        pc::script_ext(pc::scan::pgup);
    else if (n < 20)
        pc::script_key("\x1b \r-"[n - 16]); // Esc, Space, Enter, minus
    else
        pc::script_key('0' + (n - 20));
}

// ---- the lookup's walk ----

// Objects named by objects named by the top object, and no further: every
// level multiplies the instrument's reads.
constexpr int walk_depth = 3;

// The object type that a reference field names, or 0.
inline int16_t named_type(const field_desc* fd) {
    if (fd_kind(fd) == fk_object_ref) return fd_ref_type(fd);
    if (fd_kind(fd) == fk_ref_with_table) return int16_t(fd_kind_value(fd));
    return 0;
}

inline void walk(int16_t* level, uint8_t* data, int16_t source, int16_t device_id,
                 chain_link* memory, int depth);

// The object of the type and id, looked up from data as a descent does and
// walked in turn; its fetch released after.
inline void descend(int16_t* level, uint8_t* data, int16_t type, int16_t id, int16_t source,
                    int16_t device_id, chain_link* memory, int depth) {
    uint8_t* found =
        get_n_oh(level, type, id, device_id, source, param_table, memory, data, device_info);
    if (!found) return;
    walk(level, found, source, device_id, memory, depth + 1);
    get_n_oh(level, release_fetch, 0, device_id, source, param_table, memory, nullptr, device_info);
}

// Every object that a field of data names: its record, or the reference in
// each channel of a 16-channel row (else the one), where the image holds it.
inline void walk_field(int16_t* level, uint8_t* data, const field_desc* fd, int16_t source,
                       int16_t device_id, chain_link* memory, int depth) {
    int16_t type = named_type(fd);
    if (type == 0) return;
    if (fd_layout(fd) == lc_subrecord) {
        descend(level, data, type, fd_ref_id(fd), source, device_id, memory, depth);
        return;
    }
    if (fd_storage(fd) > st_bit_field) return;
    int32_t bytes = fd_storage(fd) == st_be_word ? 2 : 1;
    int channels = fd_layout(fd) == lc_channels ? 16 : 1;
    for (int j = 0; j < channels; j++) {
        int32_t extra = fd_stride(fd) * j;
        if (fd_offset(fd) + extra + bytes > image_room(data)) return;
        int16_t id = 0;
        get_value(&id, fd, nullptr, nullptr, nullptr, data, int8_t(extra));
        if (type == 94) id = int16_t(id / 100 + 1);
        if (id != 0) descend(level, data, type, id, source, device_id, memory, depth);
    }
}

inline void walk(int16_t* level, uint8_t* data, int16_t source, int16_t device_id,
                 chain_link* memory, int depth) {
    const StructTables& t = struct_tables;
    if (depth >= walk_depth || !t.tables_loaded || image_room(data) < obj_data_head) return;
    int16_t row = get_otbl(*level, data[0], layout_variant(data), t.ohsidx, param_table);
    if (row < 1) return;
    const type_desc* td = &t.ohsidx[row];
    for (int16_t r = 0; r < td_field_count(td); r++)
        walk_field(level, data, &t.OHS[td_first_row(td) + r], source, device_id, memory, depth);
}

// Every object of the memory list walked, as the top object of a descent.
inline void walk_memory(chain_link* memory, int16_t source, int16_t device_id) {
    int16_t level = 2;
    for (chain_link* l = memory; l && l->data; l = l->next) {
        obj_dir* e = entry_of(l);
        list_top_image(e->data, obj_len(e));
        pc::script_keys(std::string(64, ' ')); // for the lookup's messages
        run([&] { walk(&level, e->data, source, device_id, memory, 0); });
        list_top_image(nullptr, 0);
        pc::script_clear();
    }
}

} // namespace rig
