// The console's state as the back ends see it: the cells, what changed since
// the terminal last drew them, and the bells asked for.
#pragma once
#include "pc/console.h"

namespace pc {

void console_reset();
const Cell* console_cells(); // screen_rows x screen_cols, row by row
bool console_take_dirty();   // true once after every change of the cells or cursor
bool console_dirty();
bool console_cursor_shown();
void console_cursor_abs(int* x, int* y); // the cursor's absolute 1-based position
int console_bells();                     // bells rung since the reset
int console_take_bells();                // bells not yet sounded by the terminal

} // namespace pc
