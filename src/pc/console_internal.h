// The console's state as the back ends see it: the cells, what changed since
// the terminal last drew them, and the bells asked for.
#pragma once
#include "pc/console.h"

namespace pc {

void console_reset();
const Cell* console_cells(); // screen_rows x screen_cols, row by row
// The screen a program that ends leaves behind: the screen itself when it
// holds text; else, for a program that failed, the screen as it stood before
// its last clear of the whole screen; else null.
const Cell* console_last_words(bool failed);
bool console_take_dirty();   // true once after every change of the cells or cursor
bool console_dirty();
bool console_cursor_shown();
void console_cursor_abs(int* x, int* y); // the cursor's absolute 1-based position
int console_bells();                     // bells rung since the reset
int console_take_bells();                // bells not yet sounded by the terminal

} // namespace pc
