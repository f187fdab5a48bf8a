// The main screen's pieces: the main menu, the banner, the open file's name,
// the instrument-RAM bar and the MIDI status; its two lists are
// objects/list_view.h's.
#pragma once
#include <cstdint>

#include "objects/list_view.h"

struct edition;

constexpr int16_t main_menu_last = 10;
constexpr const char* revision = "4.3.9";

// The main screen's menu table: eleven items and the hot-key colour row.
extern struct menu_item main_menu[main_menu_last + 2];

// The open file's name at (50,3), without its extension, centred or cut.
void show_file_name(const char* name);
// The free instrument RAM: 18 cells from (32,15).
void show_ram_bar(int32_t ram_size, int32_t ram_used);
// What the MIDI interface is, at (32,20); blinking "MIDI OFF" when closed.
void show_midi_status(bool interface_open, int16_t kind);

// The start-up banner for the configured interface kind.
void show_banner(const edition& ed, int16_t kind, int16_t address, int16_t irq, int16_t sb_address,
                 int16_t sb_irq);
