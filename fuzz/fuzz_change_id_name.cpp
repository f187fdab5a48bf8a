// Renaming and renumbering an object image of any content: the name field is
// found from the image itself, so nothing of it may lead a read or a write
// outside the rename buffer, whose exact size the sanitizer watches.
#include <cstdint>
#include <cstring>
#include <vector>

#include "objects/more.h"
#include "objects/objstore.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "shell/params.h"
#include "shell/window.h"

// Bytes 0-16: the new id and name (up to 16 characters); byte 17: the type
// row's name offset, or 0 for the built-in rows; the rest: the image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t head = 18;
    if (size < head + obj_data_head) return 0;
    static bool booted = false;
    if (!booted) pc::boot_headless("/tmp");
    booted = true;
    window_reset();
    params_reset();
    char name[obj_name_size + 1] = {0};
    std::memcpy(name, data + 1, obj_name_size);
    param_rec rows[type_row_count];
    std::memcpy(rows, &param_table[type_row], sizeof rows);
    if (data[17]) rows[0] = {1, data[head], data[17], ""};
    size_t len = size - head;
    if (len > size_t(more_read_size - mem_obj_head - 1))
        len = size_t(more_read_size - mem_obj_head - 1);
    std::vector<uint8_t> block(obj_buffer_bytes(more_buffer_size));
    auto* b = reinterpret_cast<mem_obj*>(block.data());
    init_obj_buffer(b);
    std::memcpy(b->dir.data, data + head, len);
    b->dir.size = int32_t(len);
    change_id_name(b, data[0], name, int16_t(len), rows, int16_t(data[0] & 1) - 1);
    return 0;
}
