// MADRIGO's reader and writer on any bytes: the input is converted on the
// headless PC, to a type 0 file or (odd sizes) to a song, every question
// answered with its default. Small sizes of the event table are tried too, so
// that the overflow paths run.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "madrigo/madrigo.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"

static const std::string& folder() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/fuzz-midifile-XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = folder();
    FILE* f = std::fopen((dir + "/FUZZ.MID").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    pc::boot_headless(dir);
    madrigo_reset();
    if (size > 0 && data[size - 1] < 16) madrigo.capacity = 4 + data[size - 1] * 3;
    bool song = size % 2 == 1;
    std::string keys = std::string("FUZZ\r") + (song ? "KOUT\rysong\r\r" : "MOUT\ry");
    keys += std::string(40, '\r');
    pc::script_keys(keys);
    char name[] = "MADRIGO";
    char* argv[] = {name, nullptr};
    try {
        madrigo_main(1, argv);
    } catch (const pc::ScriptEnd&) {
    } catch (const pc::ProgramEnd&) {
    }
    pc::reset();
    return 0;
}
