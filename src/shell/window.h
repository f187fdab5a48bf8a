// The window stack: level 0 is the main screen, levels 1 to 9 framed pop-ups
// that give back the text they covered when they close.
#pragma once
#include <cstdint>

constexpr int16_t win_levels = 10;

// A save block and a kept copy share one layout: int16 level, int16 byte
// count, then the covered cells row by row (character, attribute).
constexpr int16_t save_header = 4;

struct WindowStack {
    int16_t left[win_levels];
    int16_t top[win_levels];
    int16_t right[win_levels];
    int16_t bottom[win_levels];
    int16_t back[win_levels];
    int16_t text[win_levels];
    uint8_t* kept[win_levels]; // far copies (log_farmalloc)
    uint8_t* current;          // the newest framed window's block (log_malloc)
    int16_t first_call;
};

extern WindowStack window_stack;

// 0, or -1 when the covered text could not be read.
int16_t win_on(int16_t level, int16_t left, int16_t top, int16_t right, int16_t bottom,
               int16_t back, int16_t text);
// 0, or -1 for a level above 9.
int16_t win_off(int16_t level);
int16_t save_it();

// Sets the current attribute from a background and a text colour number.
void set_colours(int16_t back, int16_t text);
// Empties the stack (tests, with the PC's reset).
void window_reset();
