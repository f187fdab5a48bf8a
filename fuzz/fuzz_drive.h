// Drive C: of a fuzz target: a temporary folder made once for the process.
#pragma once
#include <cstdlib>
#include <string>

inline const std::string& fuzz_drive() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/tavro-fuzz-XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return dir;
}
