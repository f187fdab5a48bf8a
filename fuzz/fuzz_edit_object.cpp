// One object image of any content, holding any number of bytes up to what
// the object_buffer takes whatever its length word says, edited through Edit,
// List and Print's front end under keys the input chooses (moves, steps,
// typed values, descents, the write back, Esc), as a memory object edited in
// place or as an object read from the simulated instrument into a buffer
// just large enough. Nothing may be read or stored outside the bytes held.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_rig.h"

namespace {

// The one entry of the instrument's directory, for the object put there.
chain_link* device_entry(const uint8_t* image, size_t held) {
    static obj_dir entry;
    static chain_link link;
    entry = obj_dir{};
    entry.type = image[0];
    entry.id = image[1];
    entry.size = int32_t(held);
    entry.zone = uint32_t(ram_marker);
    std::strcpy(entry.name, "fuzz");
    entry.mark = uint8_t(mark_ram | mark_selected);
    link = chain_link{&entry, nullptr, nullptr};
    return &link;
}

} // namespace

// Byte 0: bits 0-1 the model's set, bit 2 the instrument's object (else a
// memory object), bit 3 the restore dialogue answered N (keep), else Y.
// Byte 1: the number of key bytes that follow (each one of the edit keys);
// the rest is the image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size < 2u + data[1]) return 0;
    uint8_t choice = data[0];
    const uint8_t* keys = data + 2;
    size_t held = size - 2 - data[1];
    constexpr size_t most = object_buffer_size - mem_obj_head - 1;
    if (held > most) held = most;
    const uint8_t* image = keys + data[1];
    // The instrument may name an object of any size (its read refuses one
    // shorter than its header); the memory list holds none below that, as
    // the object file reader refuses them.
    bool device = choice & 4;
    if (held < (device ? 2u : size_t(obj_data_head))) return 0;
    rig::start(rig::versions[choice & 3]);

    chain_link* memory = nullptr;
    chain_link* dev_dir = nullptr;
    mem_obj* buffer = object_buffer;
    int16_t bufsize = object_buffer_size;
    if (device) {
        sim::store_put(rig::instrument().store, image[0], image[1], sim::ram_zone, "fuzz",
                       std::vector<uint8_t>(image, image + held));
        dev_dir = device_entry(image, held);
        bufsize = int16_t(held + mem_obj_head + 1);
        buffer = alloc_obj_buffer(bufsize);
        if (!buffer) {
            rig::finish();
            return 0;
        }
    } else {
        memory = rig::add_image(nullptr, image, held, true);
    }
    memory = rig::add_bank(memory, false);

    pc::script_keys(device ? "ED" : "EM");
    for (size_t i = 0; i < data[1]; i++)
        rig::script_edit_key(keys[i]);
    pc::script_keys(std::string(12, '\x1b') + std::string(4, choice & 8 ? 'N' : 'Y'));
    rig::front_end_run(&memory, &dev_dir, buffer, bufsize, 0, "");
    rig::finish();
    return 0;
}
