/*
 * Compares the console's cells as raw memory with the caller's copy and renews that copy only on a
 * difference, so an unchanged screen costs one comparison.
 */
#include "harness/screen_watch.h"

#include <cstring>

#include "pc/console_internal.h"

namespace harness {

bool screen_changed(std::vector<pc::Cell>& last) {
    const pc::Cell* cells = pc::console_cells();
    size_t n = size_t(pc::screen_rows) * pc::screen_cols;
    // An empty last, as on a first call, differs in size and so counts as a change.
    if (last.size() == n && std::memcmp(last.data(), cells, n * sizeof *cells) == 0) return false;
    last.assign(cells, cells + n);
    return true;
}

std::vector<std::string> screen_rows() {
    std::vector<std::string> rows;
    rows.reserve(pc::screen_rows);
    for (int r = 1; r <= pc::screen_rows; ++r)
        rows.push_back(pc::con_row_text(r));
    return rows;
}

} // namespace harness
