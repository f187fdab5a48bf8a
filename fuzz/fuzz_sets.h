// Definition sets from a fuzz input: the three files of a set, one of them
// the input (or all three, split at each 0x1E byte) and the others given, and
// the images of the tables a load holds, to compare one load with another.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_drive.h"

#include "editor/tables.h"

inline const char* const set_file_names[3] = {"tavro05.stn", "tavro05.ext", "tavro05.ohs"};

// which 0 to 2: that file is the input; 3: all three are.
inline void write_set_files(const uint8_t* p, size_t n, int which, const std::string* others) {
    for (int f = 0; f < 3; f++) {
        std::ofstream out(fuzz_drive() + "/" + set_file_names[f],
                          std::ios::binary | std::ios::trunc);
        if (which == 3) {
            const uint8_t* end = static_cast<const uint8_t*>(std::memchr(p, 0x1E, n));
            size_t len = end ? size_t(end - p) : n;
            out.write(reinterpret_cast<const char*>(p), long(len));
            p += end ? len + 1 : len;
            n -= end ? len + 1 : len;
        } else if (f == which) {
            out.write(reinterpret_cast<const char*>(p), long(n));
        } else {
            out << others[f];
        }
    }
}

inline std::string table_images() {
    const StructTables& t = struct_tables;
    std::string s(t.STN, t.stn_bytes);
    s.append(reinterpret_cast<const char*>(t.OHS), t.ohs_rows * field_desc_size);
    s.append(reinterpret_cast<const char*>(t.ohsidx), t.ohsidx_rows * type_desc_size);
    s.append(reinterpret_cast<const char*>(t.entbl), t.entbl_words * 2u);
    s.append(reinterpret_cast<const char*>(t.extbl), t.extbl_words * 2u);
    return s;
}
