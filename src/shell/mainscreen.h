// The main screen's pieces: the main menu, the banner, the object-list line,
// the device and memory lists, the open file's name, the instrument-RAM bar
// and the MIDI status.
#pragma once
#include <cstdint>

struct chain_link;
struct obj_dir;
struct edition;

constexpr int16_t main_menu_last = 10;
constexpr int16_t host_id = 69;
constexpr const char* revision = "4.3.9";

// The main screen's menu table: eleven items and the hot-key colour row.
extern struct menu_item main_menu[main_menu_last + 2];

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

// The open file's name at (50,3), without its extension, centred or cut.
void show_file_name(const char* name);
// The free instrument RAM: 18 cells from (32,15).
void show_ram_bar(int32_t ram_size, int32_t ram_used);
// What the MIDI interface is, at (32,20); blinking "MIDI OFF" when closed.
void show_midi_status(bool interface_open, int16_t kind);

// The start-up banner for the configured interface kind.
void show_banner(const edition& ed, int16_t kind, int16_t address, int16_t irq, int16_t sb_address,
                 int16_t sb_irq);
