// SELECT on the main screen's lists, and the walk over what it marked.
#pragma once
#include <cstdint>

struct chain_link;
struct obj_dir;

constexpr int16_t select_device_list = 0;
constexpr int16_t select_memory_list = 1;
// Up and Down with PgUp and PgDn step this many entries at once.
constexpr int16_t select_page = 20;

// Moves through the list in its window and marks entries (Right, Left, or
// any move with a Shift key held) until Enter or Esc. first_line is the
// number of the entry on the window's top row, kept current as it scrolls.
// 0, or -1 when the list holds fewer entries than first_line.
int16_t sel_obj(chain_link* root, int16_t list, int16_t back, int16_t text, int16_t selected,
                int16_t* first_line);
// The next selected entry after the shared cursor's, or null at the list's
// end; a root the cursor does not hold starts at the list's first entry.
obj_dir* find_next_sel(chain_link* root);

// Selection is bit 7 of the mark byte; setting or clearing it clears bit 6.
void select_entry(obj_dir* e);
void unselect_entry(obj_dir* e);
