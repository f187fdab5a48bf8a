// Object files of any content, in each of the three formats, read to their
// end through the file dialog as GET reads them, and into small buffers.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_drive.h"

#include "objects/objfile.h"
#include "objects/objstore.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

// The first byte chooses the format, the mode and the information setting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* names[] = {"F.TAV", "F.MOM", "F.KOF"};
    uint8_t choice = size ? data[0] : 0;
    const char* name = names[choice % 3];
    pc::boot_headless(fuzz_drive());
    params_reset();
    window_reset();
    filedlg_reset();
    chain_reset();
    objfile_reset();
    objstore_reset();
    param_table[par_obj_info].value = choice & 0x10 ? 0 : 1;
    {
        std::ofstream out(fuzz_drive() + "/" + name, std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), long(size - 1));
    }
    // A small buffer as well as the object_buffer, so that a read past either shows.
    int16_t bufsize = choice & 0x08 ? 240 : object_buffer_size;
    mem_obj* buffer =
        bufsize == object_buffer_size ? open_object_buffer() : alloc_obj_buffer(bufsize);
    if (!buffer) return 0;
    int16_t mode = choice & 0x20 ? bufsize : int16_t(-bufsize);
    pc::script_keys(std::string(name) + "\r");
    pc::script_keys("YYYYYYYY");
    chain_link* root = nullptr;
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    try {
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
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    objfile_reset();
    return 0;
}
