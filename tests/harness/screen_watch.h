// Watching the screen from a service hook: a look runs at every service point,
// so the cells are compared before any text is made of them.
#pragma once
#include <string>
#include <vector>

#include "pc/console.h"

namespace harness {

// True when the screen's cells differ from last, which then holds them.
bool screen_changed(std::vector<pc::Cell>& last);
// Rows 1 to 25 as 80 CP437 bytes each.
std::vector<std::string> screen_rows();

} // namespace harness
