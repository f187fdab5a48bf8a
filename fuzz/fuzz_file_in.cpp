// SysEx files of any content read into buffers exactly as large as the
// limit allows, in both buffer forms.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_drive.h"

#include "objects/sxfile.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

// The first byte chooses the buffer form, the limit and the information setting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t choice = size ? data[0] : 0;
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    filedlg_reset();
    chain_reset();
    param_table[par_sysex_info].value = choice & 0x10 ? 0 : 1;
    {
        std::ofstream out(fuzz_drive() + "/F.SXC", std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), long(size - 1));
    }
    int32_t limit = choice & 0x07;
    if (choice & 0x08) limit += 300;
    int16_t mode = choice & 0x20 ? sx_large_buffer : sx_small_buffer;
    std::vector<uint8_t> buffer(size_t(limit) + 1);
    pc::script_keys("F.SXC\rYY");
    try {
        file_in(2, mode, buffer.data(), buffer.data(), limit, param_table);
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    return 0;
}
