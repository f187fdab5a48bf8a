// Reading the simulated instrument's bank images: a big-endian word, and the
// size of a program's record by its letter, as the editor walks a program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace banktest {

// The word at `at`, or 0 past the image's end.
inline int be16(const std::vector<uint8_t>& d, size_t at) {
    return at + 1 < d.size() ? d[at] << 8 | d[at + 1] : 0;
}

// Fixed sizes, a name made even, or a length word; 0 for a letter that
// starts no record.
inline size_t record_size(const std::vector<uint8_t>& d, size_t at) {
    auto named = [&](size_t name_at) {
        size_t n = std::strlen(reinterpret_cast<const char*>(d.data() + at + name_at)) + 1;
        return name_at + n + (n & 1);
    };
    switch (d[at]) {
    case 'P':
        return named(16);
    case 'Q':
        return named(32);
    case 'R':
    case 'S':
    case 'V':
    case 'W':
        return 8;
    case 'T':
        return size_t(be16(d, at + 2));
    case 'U':
        return 16;
    default:
        return 0;
    }
}

} // namespace banktest
