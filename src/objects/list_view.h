// The two object lists of the main screen, the instrument's on the left and
// the memory's on the right: their windows, the line of one entry, and a list
// drawn from its top entry.
#pragma once
#include <cstdint>

struct chain_link;
struct obj_dir;

// The list windows and the rows they show.
constexpr int16_t device_list_left = 1, memory_list_left = 51;
constexpr int16_t list_top = 5, list_width = 30, list_bottom = 25;
constexpr int16_t list_rows_shown = 21;
constexpr int16_t obj_line_width = 29;

// The line of one entry of either list: mark character, type mnemonic, a '+'
// for a selected entry when the selected colour equals the text colour, id,
// size and name. It never takes more than 29 columns.
void obj_line(const obj_dir* entry, int16_t text_colour, int16_t selected_colour);

// Draws a list in its window from its top entry; returns the sum of the
// sizes of its RAM ('*') entries, counted over the whole list.
int32_t draw_list(chain_link* root, int16_t left, int16_t* top_index);
