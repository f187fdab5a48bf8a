// The objects of the simulated instrument's default bank and the records
// embedded in its programs, each with the layout variant the lister takes.
#pragma once
#include <cstdint>
#include <vector>

#include "device/bank_records.h"
#include "sim/store.h"

namespace banktest {

// An object or an embedded record of the bank, as the lister meets it.
struct BankItem {
    int type, id, variant;
    std::vector<uint8_t> data;
    // A record as the lister finds it inside its program: its bytes and the
    // program's bytes after it.
    std::vector<uint8_t> in_place;
};

// The layout variant the lister takes for an object.
inline int variant_of(int type, int id) {
    if (type >= 82 && type <= 85) return id;
    if (type == 66) return id - 10;
    return 0;
}

// The 1200's own types, which only set 05 describes.
inline bool only_in_set_05(int type) {
    return type == 78 || type == 91 || type == 92 || type == 94 || type == 95;
}

inline std::vector<BankItem> bank_items() {
    sim::Store s;
    sim::store_clear(s);
    sim::store_default_bank(s, 0);
    std::vector<BankItem> items;
    for (const sim::StoredObject& o : s.objects) {
        items.push_back({o.type, o.id, variant_of(o.type, o.id), o.data, o.data});
        if (o.type == 66) items.push_back({o.type, o.id, 7, o.data, o.data}); // its channel view
        if (o.type != 80) continue;
        for (size_t at = 0; at < o.data.size();) {
            size_t n = record_size(o.data, at);
            if (n == 0) break; // a letter that starts no record: BankTest fails on it
            if (at > 0) {
                std::vector<uint8_t> r(o.data.begin() + long(at), o.data.begin() + long(at + n));
                std::vector<uint8_t> rest(o.data.begin() + long(at), o.data.end());
                items.push_back({r[0], r[1], variant_of(r[0], r[1]), r, rest});
            }
            at += n;
        }
    }
    return items;
}

} // namespace banktest
