// Parameter files of any content read into the main and the play table.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_drive.h"

#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/params.h"
#include "shell/window.h"

// The first byte chooses the table; a default message waits for a key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool play = size && (data[0] & 1);
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    {
        std::ofstream out(fuzz_drive() + "/TAVRO.PAR", std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), long(size - 1));
    }
    pc::script_keys("    ");
    try {
        if (play)
            get_parm("tavro.par", play_end_row, play_table);
        else
            get_parm("tavro.par", 23, param_table);
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    return 0;
}
