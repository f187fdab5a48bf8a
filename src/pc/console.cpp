// The text console: cells, window, cursor and attribute with the output rules
// of the PC's console. The terminal back end draws these cells; headless tests
// read them.
#include "pc/console.h"
#include "pc/console_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/clock.h"

namespace pc {
namespace {

// Keeps a text screen in memory as cells of character and attribute and applies console output to
// it. Window corners are 1-based screen positions, both ends included, while the cursor counts
// from 1 inside the window; win_cell joins the two. Text output goes through con_putch, which
// moves the cursor and scrolls the window when it runs off the bottom. Changes to the picture set
// a dirty flag, which console_take_dirty hands over and clears. The state sits in the one con
// object.
constexpr uint8_t attr_normal = 0x07;

struct ConsoleState {
    Cell cells[screen_rows][screen_cols];
    int left = 1, top = 1, right = screen_cols, bottom = screen_rows;
    int x = 1, y = 1; // cursor, inside the window
    uint8_t attr = attr_normal;
    int mode = mode_c80;
    int last_mode = mode_c80;
    bool cursor_shown = true;
    bool dirty = true;
    int bells = 0;
    int bells_unsounded = 0;
    // The screen as it stood before the last clear of the whole screen that
    // found text on it: what a program said before it cleared up to end.
    Cell cleared[screen_rows][screen_cols];
    bool have_cleared = false;
};

ConsoleState fresh_console() {
    // Value-initialising leaves the cells zero, so they are filled with blanks in the normal
    // attribute; the cleared copy stays zero and counts for nothing until have_cleared is set.
    ConsoleState c{};
    for (auto& row : c.cells)
        for (auto& cell : row)
            cell = Cell{' ', attr_normal};
    return c;
}

ConsoleState con = fresh_console();

int win_width() {
    return con.right - con.left + 1;
}
int win_height() {
    return con.bottom - con.top + 1;
}

Cell& win_cell(int x, int y) {
    // Both the window edge and the position count from 1, hence the 2: with left 10, x 1 is array
    // column 9. Nothing is checked here, so callers must stay inside the window.
    return con.cells[con.top + y - 2][con.left + x - 2];
}

void blank_row(int y, int from_x) {
    // Blanks take the current attribute, not the normal one, so clearing and scrolling fill with
    // the colour in force.
    for (int x = from_x; x <= win_width(); x++)
        win_cell(x, y) = Cell{' ', con.attr};
}

// Rows from..to (window rows) move up one; the bottom one of them is blanked.
void scroll_up(int from, int to) {
    // Copying from the top down reads each row before it is overwritten; scroll_down runs the
    // other way for the same reason. With from == to nothing moves and the row is just blanked.
    for (int y = from; y < to; y++)
        for (int x = 1; x <= win_width(); x++)
            win_cell(x, y) = win_cell(x, y + 1);
    blank_row(to, 1);
}

void scroll_down(int from, int to) {
    for (int y = to; y > from; y--)
        for (int x = 1; x <= win_width(); x++)
            win_cell(x, y) = win_cell(x, y - 1);
    blank_row(from, 1);
}

void line_feed() {
    if (con.y < win_height()) {
        con.y++;
    } else {
        scroll_up(1, win_height());
    }
}

void ring_bell() {
    // One count keeps the total, the other is emptied by console_take_bells, so each ring is
    // handed out once.
    con.bells++;
    con.bells_unsounded++;
    con.dirty = true;
}

bool rect_on_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= screen_cols && bottom <= screen_rows &&
           left <= right && top <= bottom;
}

bool screen_blank(const Cell (*cells)[screen_cols]) {
    for (int y = 0; y < screen_rows; y++)
        for (int x = 0; x < screen_cols; x++)
            if (cells[y][x].ch != ' ' && cells[y][x].ch != 0) return false;
    return true;
}

void keep_cleared_screen() {
    bool whole =
        con.left == 1 && con.top == 1 && con.right == screen_cols && con.bottom == screen_rows;
    // A blank screen is not kept, so clearing twice in a row does not lose the text saved by the
    // first clear.
    if (!whole || screen_blank(con.cells)) return;
    std::memcpy(con.cleared, con.cells, sizeof con.cleared);
    con.have_cleared = true;
}

} // namespace

void console_reset() {
    con = fresh_console();
}

const Cell* console_cells() {
    return &con.cells[0][0];
}

const Cell* console_last_words(bool failed) {
    // Text still on the screen wins; the saved screen is offered only after a failure. The pointer
    // leads into live state, so later output or a reset changes what it shows.
    if (!screen_blank(con.cells)) return &con.cells[0][0];
    return failed && con.have_cleared ? &con.cleared[0][0] : nullptr;
}

bool console_take_dirty() {
    bool d = con.dirty;
    con.dirty = false;
    return d;
}

bool console_dirty() {
    return con.dirty;
}

void console_cursor_abs(int* x, int* y) {
    *x = con.left + con.x - 1;
    *y = con.top + con.y - 1;
}

bool console_cursor_shown() {
    return con.cursor_shown;
}
int console_bells() {
    return con.bells;
}

int console_take_bells() {
    int n = con.bells_unsounded;
    con.bells_unsounded = 0;
    return n;
}

void con_window(int left, int top, int right, int bottom) {
    // A bad rectangle leaves the old window and cursor in force. A good one moves the cursor to
    // its top left corner but leaves the cells as they are.
    if (!rect_on_screen(left, top, right, bottom)) return;
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    con.x = 1;
    con.y = 1;
    con.dirty = true;
}

void con_gotoxy(int x, int y) {
    if (x < 1 || y < 1 || x > win_width() || y > win_height()) return;
    con.x = x;
    con.y = y;
    con.dirty = true;
}

int con_wherex() {
    return con.x;
}
int con_wherey() {
    return con.y;
}

void con_putch(int c) {
    c &= 0xFF;
    switch (c) {
    case '\a':
        ring_bell();
        return;
    case '\b':
        // Backspace only moves the cursor, erases nothing and stops at the window's left edge.
        if (con.x > 1) con.x--;
        break;
    case '\n':
        // The column is kept, so a new line from its start needs "\r\n".
        line_feed();
        break;
    case '\r':
        con.x = 1;
        break;
    default:
        win_cell(con.x, con.y) = Cell{static_cast<uint8_t>(c), con.attr};
        // The wrap comes at once, not with the next character: writing the window's bottom right
        // cell already scrolls it up a row.
        if (++con.x > win_width()) {
            con.x = 1;
            line_feed();
        }
        break;
    }
    con.dirty = true;
}

void con_puts(const char* s) {
    while (*s)
        con_putch(static_cast<unsigned char>(*s++));
}

// Writes every character formatted, NULs from "%c" included.
int con_printf(const char* fmt, ...) {
    char small[1024];
    va_list ap, again;
    va_start(ap, fmt);
    // The first vsnprintf uses up ap, so a second pass needs its own copy.
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string big;
    const char* text = small;
    // n leaves out the closing NUL, so 1023 characters still fit and 1024 need the second pass. On
    // a formatting error n is negative, nothing is written and the negative value is returned.
    if (n >= static_cast<int>(sizeof small)) {
        big.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        text = big.data();
    }
    va_end(again);
    for (int i = 0; i < n; i++)
        con_putch(static_cast<unsigned char>(text[i]));
    return n;
}

void con_clrscr() {
    // Must come before the blanking, which would otherwise destroy the text to be kept.
    keep_cleared_screen();
    for (int y = 1; y <= win_height(); y++)
        blank_row(y, 1);
    con.x = 1;
    con.y = 1;
    con.dirty = true;
}

void con_clreol() {
    // The cell under the cursor is blanked too, and the cursor stays where it is.
    blank_row(con.y, con.x);
    con.dirty = true;
}

void con_insline() {
    scroll_down(con.y, win_height());
    con.dirty = true;
}

void con_delline() {
    scroll_up(con.y, win_height());
    con.dirty = true;
}

bool con_gettext(int left, int top, int right, int bottom, uint8_t* cells) {
    // Screen coordinates, whatever the window is. The buffer needs two bytes a cell, character
    // then attribute, row by row: columns 1 to 10 of two rows take 40.
    if (!rect_on_screen(left, top, right, bottom)) return false;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) {
            const Cell& c = con.cells[y - 1][x - 1];
            *cells++ = c.ch;
            *cells++ = c.attr;
        }
    return true;
}

bool con_puttext(int left, int top, int right, int bottom, const uint8_t* cells) {
    if (!rect_on_screen(left, top, right, bottom)) return false;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) {
            Cell& c = con.cells[y - 1][x - 1];
            // Bytes are stored as they come: control codes do not act, the attribute is the
            // buffer's own and the cursor stays put.
            c.ch = *cells++;
            c.attr = *cells++;
        }
    con.dirty = true;
    return true;
}

void con_textattr(int attr) {
    con.attr = static_cast<uint8_t>(attr);
}
int con_attr() {
    return con.attr;
}

// Setting a mode clears the screen as the BIOS does, with the whole screen as
// the window and the normal attribute; -1 goes back to the mode before.
void con_textmode(int mode) {
    // The old mode is looked up before last_mode is overwritten, so repeated calls with -1 switch
    // between two modes.
    if (mode == -1) mode = con.last_mode;
    if (mode != mode_bw80 && mode != mode_c80 && mode != mode_mono) return;
    con.last_mode = con.mode;
    con.mode = mode;
    con.attr = attr_normal;
    // The window is widened before the clear, so that con_clrscr covers the whole screen and can
    // keep its text.
    con_window(1, 1, screen_cols, screen_rows);
    con_clrscr();
}

int con_mode() {
    return con.mode;
}

Cell con_cell(int x, int y) {
    if (x < 1 || y < 1 || x > screen_cols || y > screen_rows) return Cell{0, 0};
    return con.cells[y - 1][x - 1];
}

std::string con_row_text(int row) {
    std::string s;
    if (row < 1 || row > screen_rows) return s;
    // The row comes at full width, trailing blanks included, and may hold NULs; a row off the
    // screen gives "".
    for (int x = 0; x < screen_cols; x++)
        s += static_cast<char>(con.cells[row - 1][x].ch);
    return s;
}

void con_cursor(bool visible) {
    con.cursor_shown = visible;
    con.dirty = true;
}

void con_tone(int hz, int ms) {
    // The pitch is not kept, only that a bell rang. A zero hz still waits out ms as a silent
    // pause, and a negative ms is skipped because the cast would make it a huge delay.
    if (hz > 0) ring_bell();
    if (ms > 0) delay_ms(static_cast<unsigned>(ms));
}

} // namespace pc
