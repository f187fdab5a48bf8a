// Drive C: of a fuzz target: a temporary folder made once for the process,
// removed again when the process ends normally.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline char fuzz_drive_path[32] = "/tmp";

inline const std::string& fuzz_drive() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/tavro-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) return std::string("/tmp");
        std::snprintf(fuzz_drive_path, sizeof fuzz_drive_path, "%s", tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(fuzz_drive_path, ec);
        });
        return std::string(tmpl);
    }();
    return dir;
}
