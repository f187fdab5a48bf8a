// The structure-definition reader: .stn, .ext and .ohs files of any content
// built into tables as a forced build does it (get_struct mode 3). A build
// that succeeds must leave tables that refer only inside each other, and its
// cache must read back the same tables.
#include <cstdint>
#include <string>

#include "fuzz_drive.h"
#include "fuzz_sets.h"

#include "editor/tables.h"
#include "pc/headless.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/crit_err.h"
#include "shell/params.h"
#include "shell/window.h"

static const char* const default_files[3] = {
    "3 tables 1 t 3 c 0 b 0 Volume c 1 Type c 2 Mode c 2 t 2 c 0 b 0 %3d c 1 %s c "
    "3 t 2 c 1 b 0 Off c 1 On c\n",
    "1 lists 1 l 2 c 0 v 1 v\n",
    "2 records 1 80 p 2 16 f 1 2 0 w 60 12 1 w - - - - - 1 0 4 1 0 0 0 0 127 0 0 0 0 1 2 0 "
    "2 2 5 3 1 2 1 3 1 0 1 0 0 27 2 0 2 66 m 1 0 f 1 2 6 w 60 12 1 w - - - - - "
    "38 0 1 1 0 0 2 66 0 0 0 0 0 1 3 0\n"};

static void* run(int16_t mode, uint8_t* info) {
    int16_t* entbl = nullptr;
    int16_t* extbl = nullptr;
    type_desc* ohsidx = nullptr;
    pc::script_keys("5                ");
    try {
        return get_struct(mode, &entbl, &extbl, &ohsidx, info);
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    return nullptr;
}

// The first byte: bits 0-1 which file the rest is (3: all three, split at
// each 0x1E byte), bit 2 a far heap too small for the pool and field table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t choice = size ? data[0] : 0;
    const uint8_t* p = size ? data + 1 : data;
    size_t n = size ? size - 1 : 0;
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    tables_reset();
    install_handler();
    if (choice & 4) pc::set_far_budget(64);
    static const std::string defaults[3] = {default_files[0], default_files[1], default_files[2]};
    write_set_files(p, n, choice & 3, defaults);
    uint8_t info[8] = {1, 0, 0, 0, 5, 2, 5, 12};
    if (run(gs_build, info)) {
        if (!tables_consistent()) __builtin_trap();
        std::string built = table_images();
        info[6] = 5;
        if (!run(gs_read_cache, info) || table_images() != built) __builtin_trap();
    }
    tables_reset();
    return 0;
}
