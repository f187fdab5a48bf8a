// The PC's text console: 80x25 cells of (CP437 character, attribute), a
// current text window given by absolute corners, and the output rules of the
// PC's console: only \a \b \n \r are controls, and writing the window's last
// cell (or \n on its last row) scrolls the window up one row.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;

// Text modes the program may select (BW80, C80, MONO).
constexpr int mode_bw80 = 2;
constexpr int mode_c80 = 3;
constexpr int mode_mono = 7;
constexpr uint8_t attr_blink = 0x80;

// Window by absolute 1-based corners; positions below are 1-based inside it.
// Corners outside the screen or inverted leave the window as it was.
void con_window(int left, int top, int right, int bottom);
void con_gotoxy(int x, int y); // ignored when outside the window
int con_wherex();
int con_wherey();

void con_putch(int c);
void con_puts(const char* s);
int con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void con_clrscr();  // the window, in the current attribute; cursor to (1,1)
void con_clreol();  // from the cursor to the window's right edge
void con_insline(); // insert a blank line at the cursor row of the window
void con_delline(); // delete the cursor row, the rows below move up

// Rectangles in absolute screen positions, two bytes a cell (character,
// attribute), row by row. They fail (false) when the rectangle is not on the screen.
bool con_gettext(int left, int top, int right, int bottom, uint8_t* cells);
bool con_puttext(int left, int top, int right, int bottom, const uint8_t* cells);

void con_textattr(int attr);
int con_attr();
void con_textmode(int mode);
int con_mode();

struct Cell {
    uint8_t ch;
    uint8_t attr;
};
Cell con_cell(int x, int y);       // absolute position
std::string con_row_text(int row); // absolute row as CP437 bytes, 80 chars

void con_cursor(bool visible);
// PC speaker: a tone of the given frequency; on the terminal the bell.
void con_tone(int hz, int ms);

// Echoed formatted number input of the console ("%x", "%D", "%f" reads): the
// key that ends a number is pushed back. Each returns the number of values
// read (1) or 0 when no number was typed.
int con_scan_hex(unsigned* value);
int con_scan_long(long* value);
int con_scan_double(double* value);
// The "%D" read without its 32-bit wrap: the number as typed, held at the
// 64-bit limits, so that a caller can refuse what 32 bits cannot hold.
int con_scan_wide(int64_t* value);
int con_scan_hex_wide(int64_t* value); // the "%x" read, likewise unwrapped

} // namespace pc
