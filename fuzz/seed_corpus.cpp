// Writes the first corpus of the fuzz targets that take the user's road, from
// the shipped data and the simulated instrument's default bank, into
// FOLDER/<target>/: object files of the bank in each format written by PUT's
// own writer, each bank object with a few edits' keys, and the shipped
// definition sets. Run by the fuzz build, so no corpus is kept in the tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_rig.h"

namespace {

using Bytes = std::string;

std::string out_dir;
int written = 0;

void seed(const char* target, const Bytes& bytes) {
    std::string dir = out_dir + "/" + target;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/seed" + std::to_string(written++), std::ios::binary) << bytes;
}

Bytes read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bank written by put_fi as a file of each format.
void object_files() {
    for (const char* name : {"F.TAV", "F.MOM", "F.KOF"}) {
        rig::start(5);
        chain_link* memory = rig::add_bank(nullptr, false);
        char file_name[file_name_size] = {};
        pc::script_keys(std::string(name) + "\r" + (name[2] == 'T' ? "Bank\rDefault\r" : ""));
        rig::run([&] { put_fi(2, memory, -1, file_name, param_table); });
        Bytes file = read_host(fuzz_drive() + "/" + name);
        rig::finish();
        uint8_t format = name[2] == 'T' ? 0 : name[2] == 'M' ? 1 : 2;
        // each model's set, Top and All Objects, offline and with the instrument
        for (uint8_t more : {0x0C, 0x1C, 0x3C, 0x30, 0xF4, 0x08})
            seed("fuzz_loaded_objects", Bytes(1, char(format | more)) + file);
    }
}

// Each bank object with the keys of a few edits: moves and steps, a typed
// value, a descent and back, and the step widths and slots.
void edits() {
    const std::vector<Bytes> keys = {
        {1, 1, 4, 4, 5, 3, 4},             // down, down, steps, right, step
        {21, 22, 18, 1, 19, 23, 18},       // typed 12, down, typed -3
        {1, 1, 1, 14, 1, 4, 16, 2, 5},     // a descent, a step, Esc, back up
        {8, 8, 4, 12, 13, 10, 5, 0, 0, 6}, // widths and slots
    };
    rig::start(5);
    std::vector<Bytes> images;
    for (const sim::StoredObject& o : rig::instrument().store.objects)
        images.emplace_back(o.data.begin(), o.data.end());
    rig::finish();
    size_t k = 0;
    for (const Bytes& image : images) {
        for (uint8_t source : {0x03, 0x07}) { // set 05, the memory list or the instrument
            const Bytes& script = keys[k++ % keys.size()];
            seed("fuzz_edit_object", Bytes(1, char(source)) + char(script.size()) + script + image);
        }
    }
}

// The shipped sets, all three files in one input, split at 0x1E.
void definition_sets() {
    for (int16_t set : rig::versions) {
        Bytes files;
        for (const char* ext : {"stn", "ext", "ohs"}) {
            char name[struct_name_size];
            struct_file_name(name, set, ext);
            if (!files.empty()) files += '\x1E';
            files += read_host(std::string(TAVRO_SOURCE_DIR) + "/data/" + name);
        }
        for (uint8_t choice : {0x03, 0x13})
            seed("fuzz_set_listing", Bytes(1, char(choice)) + files);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus FOLDER\n");
        return 2;
    }
    out_dir = argv[1];
    object_files();
    edits();
    definition_sets();
    return 0;
}
