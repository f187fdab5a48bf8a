// Scripted key sequences for the toolkit tests: ASCII codes and extended keys
// (pc::ext_key(scan)) in one list.
#pragma once
#include <string>
#include <vector>

#include "harness/headless_pc.h"

namespace keyscript {

inline void script(const harness::HeadlessPc& pc, const std::vector<int>& keys) {
    for (int k : keys) {
        if (k >= 256)
            pc.ext(k >> 8);
        else
            pc.key(k);
    }
}

inline std::vector<int> typed(const std::string& s) {
    return std::vector<int>(s.begin(), s.end());
}

inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace keyscript
