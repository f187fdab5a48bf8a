// Object files of any content, in each of the three formats, loaded as GET
// loads them, then every loaded object printed into a file by Edit, List and
// Print's front end with the shipped definition set of a model, and walked
// by the lookup into every record and object its fields name, as descents
// would. Nothing of what was loaded may lead a read or a write outside it.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_rig.h"

// The first byte: bits 0-1 the format (3 is .TAV too), bits 2-3 the model's
// set, bit 4 All Objects, bit 5 the instrument identified (else offline, the
// model asked), bit 6 the answer to every question (Y, else N), bit 7 the
// lookup's source (the instrument, else the memory list). The rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* names[] = {"F.TAV", "F.MOM", "F.KOF", "F.TAV"};
    uint8_t choice = size ? data[0] : 0;
    const char* name = names[choice & 3];
    rig::start(rig::versions[(choice >> 2) & 3]);
    {
        std::ofstream out(fuzz_drive() + "/" + name, std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), long(size - 1));
    }
    chain_link* memory = rig::load_file(name, object_buffer, -object_buffer_size, nullptr);
    for (chain_link* l = memory; l && l->data; l = l->next)
        entry_of(l)->mark |= mark_selected;
    int16_t device_id = choice & 0x20 ? 0 : -1;
    if (memory) {
        rig::print_memory(&memory, device_id, choice & 0x10, choice & 0x40 ? 'Y' : 'N');
        int16_t source = choice & 0x80 ? 1 : 0;
        rig::walk_memory(memory, source, source ? int16_t(0) : device_id);
    }
    rig::finish();
    return 0;
}
