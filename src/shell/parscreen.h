// The PARAMETER CHANGE screen: one row of a parameter table at a time, stepped
// through with the arrows, a new value typed and tested against the row's
// limits, the table written to its file with Ctrl+F.
#pragma once
#include <cstdint>

struct param_rec;

// The row shown; one row is remembered for the table not in use, so the main
// table's row stays where it was across NEW and the auditions.
extern int16_t par_cursor;

// level >= 0: a window of its own at that level (the main table, "Change and
// Test"); -1: inline in the caller's window (the play table). 0 when left
// with Enter or Esc; 1 after an entry in the window form, or a bad entry.
int16_t new_par(int16_t level, int16_t back, int16_t text, param_rec* table, int16_t last_row,
                int16_t first_type_row, const char* file_name);

void parscreen_reset(); // both remembered rows back to 0 (tests)
