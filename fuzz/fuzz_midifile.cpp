// MADRIGO's reader and writer on any bytes: the input is converted on the
// headless PC, to a type 0 file or (odd sizes) to a song, every question
// answered with its default. Bytes that do not start with "MThd" are put
// behind a sound header and split into tracks, so that most runs reach the
// event reader instead of stopping at the header. Small sizes of the event
// table are tried too, so that the overflow paths run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_drive.h"

#include "madrigo/madrigo.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"

static void put_be(std::string* s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--)
        s->push_back(char(v >> (8 * i)));
}

// The first byte chooses the track count (1 to 4) and the time base; the rest
// is cut into that many track bodies.
static std::string wrapped(const uint8_t* data, size_t size) {
    std::string file = "MThd";
    uint32_t tracks = size ? 1 + data[0] % 4 : 1;
    put_be(&file, 6, 4);
    put_be(&file, 1, 2);
    put_be(&file, tracks, 2);
    put_be(&file, size ? 1 + (data[0] >> 2) * 16 : 96, 2);
    size_t body = size ? size - 1 : 0, at = size ? 1 : 0;
    for (uint32_t k = 0; k < tracks; k++) {
        size_t n = k + 1 < tracks ? body / tracks : size - at;
        file += "MTrk";
        put_be(&file, uint32_t(n), 4);
        file.append(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_drive();
    std::string file = size >= 4 && std::memcmp(data, "MThd", 4) == 0
                           ? std::string(reinterpret_cast<const char*>(data), size)
                           : wrapped(data, size);
    FILE* f = std::fopen((dir + "/FUZZ.MID").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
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
