// Writes the files that the program itself makes from data/: the structure
// caches tavroNN.raw (the loader's own build, as Edit, F, A does it) and the
// play-parameter file tavrop.par (the parameter screen's own writer), into the
// folder given, so that a new run folder starts as an installed one does.
#include <cstdio>
#include <string>

#include "editor/tables.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "shell/params.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdata FOLDER\n");
        return 2;
    }
    pc::boot_headless(argv[1]);
    params_reset();
    window_reset();
    int failures = 0;
    for (char version : {'1', '3', '4', '5'}) {
        uint8_t device_info[8] = {};
        int16_t *entbl = nullptr, *extbl = nullptr;
        type_desc* ohsidx = nullptr;
        pc::script_key(version);
        try {
            if (get_struct(gs_build, &entbl, &extbl, &ohsidx, device_info) == nullptr) {
                std::fprintf(stderr, "mkdata: the tables of setup version %c did not build\n",
                             version);
                failures++;
            }
        } catch (const pc::ScriptEnd&) {
            std::fprintf(stderr, "mkdata: the build of version %c waited for a key\n", version);
            failures++;
        }
        pc::script_clear();
    }
    pc::script_key('Y');
    try {
        if (file_update(play_table, play_end_row, play_rows, "tavrop.par") != 0) failures++;
    } catch (const pc::ScriptEnd&) {
        failures++;
    }
    return failures ? 1 : 0;
}
