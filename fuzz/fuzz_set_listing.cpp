// A definition set from text of any content, built as Edit, F, A builds it,
// its cache written and read back, and then the simulated instrument's
// default bank printed into a file with it by Edit, List and Print's front
// end, as the tables of the instrument's model: whatever the tables say, no
// listing may read or write outside an object or a table.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_rig.h"
#include "fuzz_sets.h"

namespace {

// The shipped set 05, for the files that the input is not.
const std::string* shipped_files() {
    static std::string files[3];
    for (int f = 0; f < 3 && files[f].empty(); f++) {
        std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/data/" + set_file_names[f],
                         std::ios::binary);
        files[f].assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void* load(int16_t mode) {
    int16_t* entbl = nullptr;
    int16_t* extbl = nullptr;
    type_desc* ohsidx = nullptr;
    void* stn = nullptr;
    pc::script_keys("5                ");
    rig::run([&] { stn = get_struct(mode, &entbl, &extbl, &ohsidx, rig::device_info); });
    pc::script_clear();
    return stn;
}

} // namespace

// The first byte: bits 0-1 which file of set 05 the rest is (3: all three,
// split at each 0x1E byte), bit 4 All Objects, bit 5 the answer to every
// question (Y, else N), bit 6 offline (the model asked).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t choice = size ? data[0] : 0;
    rig::start(5);
    write_set_files(size ? data + 1 : data, size ? size - 1 : 0, choice & 3, shipped_files());
    if (load(gs_build)) {
        if (!tables_consistent()) __builtin_trap();
        std::string built = table_images();
        if (!load(gs_read_cache) || table_images() != built) __builtin_trap();
        chain_link* memory = rig::add_bank(nullptr, true);
        rig::print_memory(&memory, choice & 0x40 ? -1 : 0, choice & 0x10,
                          choice & 0x20 ? 'Y' : 'N');
    }
    rig::finish();
    return 0;
}
