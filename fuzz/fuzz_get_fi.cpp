// Object files of any content, in each of the three formats, read to their
// end through the file dialog as GET reads them, and into small buffers.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_rig.h"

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
    rig::load_file(name, buffer, choice & 0x20 ? bufsize : int16_t(-bufsize), nullptr);
    objfile_reset();
    return 0;
}
