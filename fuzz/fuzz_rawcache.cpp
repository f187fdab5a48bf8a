// The structure-table cache reader: tavro05.raw of any content read as an
// ordinary load reads it (get_struct mode 2). Tables that load must refer
// only inside each other.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_drive.h"

#include "editor/tables.h"
#include "pc/headless.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/crit_err.h"
#include "shell/params.h"
#include "shell/window.h"

// The first byte: bit 0 a far heap too small for the pool and field table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t choice = size ? data[0] : 0;
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    tables_reset();
    install_handler();
    if (choice & 1) pc::set_far_budget(64);
    {
        std::ofstream out(fuzz_drive() + "/tavro05.raw", std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), long(size - 1));
    }
    uint8_t info[8] = {1, 0, 0, 0, 5, 2, 5, 12};
    int16_t* entbl = nullptr;
    int16_t* extbl = nullptr;
    type_desc* ohsidx = nullptr;
    pc::script_keys("                ");
    try {
        if (get_struct(gs_read_cache, &entbl, &extbl, &ohsidx, info) && !tables_consistent())
            __builtin_trap();
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    tables_reset();
    return 0;
}
