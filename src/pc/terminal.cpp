// Terminal back end: the console's cells drawn with ncursesw through our own
// CP437 glyph table, the keyboard's bytes read raw and decoded into the BIOS
// queue, and the terminal restored on every way out, fatal signals included.
#include "pc/terminal.h"

#include <curses.h>
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/clock.h"
#include "pc/console_internal.h"
#include "pc/cp437.h"
#include "pc/keyboard_decode.h"
#include "pc/keyboard_internal.h"
#include "pc/wire_device.h"

#undef lines
#undef columns

namespace pc {
namespace {

constexpr uint64_t lone_esc_us = 25000;
// A modifier that came with a key counts as held this long after it.
constexpr uint64_t modifier_hold_us = 500000;
constexpr uint64_t refresh_gap_us = 30000;
constexpr size_t input_limit = 4096;

struct TermState {
    bool open = false;
    bool suspended = false;
    SCREEN* screen = nullptr;
    bool linux_console = false;
    bool colours = false;
    bool bright = false; // 16 colours: bright text without bold
    int pair_base = 1;   // 0 when pair 0 (set to black on black) must serve too
    std::vector<uint8_t> input;
    uint64_t input_since = 0;
    uint64_t modifier_at = 0;
    bool modifier_held = false;
    bool console_shift = false;   // the Linux console tells its shift state
    bool keypad_cursor = false;   // and its NumLock is off
    bool kitty = false;           // the kitty keyboard protocol is on
    bool kitty_mods_seen = false; // and reports modifier keys by themselves
    uint16_t kitty_held = 0;      // its modifier keys held, bit n for key n
    Cell drawn[screen_rows][screen_cols] = {};
    bool redraw_all = true;
    int mode_drawn = -1;
    int cursor_drawn = -1;
    uint64_t last_refresh = 0;
    bool too_small = false; // shrunk below 80x25: the notice stands in for the screen
};

TermState term;
termios saved_termios;
bool have_saved_termios = false;
bool exit_hook_set = false;
// What a fatal signal writes to put the terminal back, prepared at open.
char restore_seq[256];
size_t restore_len = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t handed_over = 0;

const char keypad_on[] = "\033[?1h\033="; // application cursor keys and keypad
const char keypad_off[] = "\033[?1l\033>";
// The kitty keyboard protocol is asked for; where the terminal answers, every
// key comes as a sequence with its press, repeat or release, modifier keys
// included, and the text it types (flags 1, 2, 8 and 16).
const char kitty_query[] = "\033[?u";
const char kitty_push[] = "\033[>27u";
const char kitty_pop[] = "\033[<u";
// A request to end (kill, a hang-up, a lost terminal) ends the program the
// orderly way at the next service point, as an exit does; should that not
// come within end_grace_s, the alarm ends it as a fault does. A fault ends it
// at once, with the terminal and a MIDI device's settings put back.
const int end_signals[] = {SIGTERM, SIGHUP, SIGQUIT};
const int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr unsigned end_grace_s = 10;
volatile std::sig_atomic_t end_signal = 0;

void write_out(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void on_fatal_signal(int sig) {
    write_out(restore_seq, restore_len);
    if (have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    wire_device_restore_now();
    std::signal(sig, SIG_DFL);
    std::raise(sig); // the default action follows
}

void on_end_signal(int sig) {
    if (end_signal) return;
    end_signal = sig;
    alarm(end_grace_s);
}

void on_end_overdue(int) {
    on_fatal_signal(end_signal);
}

// Ctrl-C typed while the terminal is raw arrives as a byte; from elsewhere as SIGINT.
void on_interrupt(int) {
    if (!handed_over) key_raise_break();
}
void on_winch(int) {
    resized = 1;
}
void on_cont(int) {
    continued = 1;
}

void set_handler(int sig, void (*fn)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void install_signals() {
    for (int sig : fault_signals)
        set_handler(sig, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    for (int sig : end_signals)
        set_handler(sig, on_end_signal, SA_RESTART);
    set_handler(SIGALRM, on_end_overdue, 0);
    set_handler(SIGINT, on_interrupt, SA_RESTART);
    set_handler(SIGWINCH, on_winch, SA_RESTART);
    set_handler(SIGCONT, on_cont, SA_RESTART);
    std::signal(SIGPIPE, SIG_IGN); // a printer command that ends early is a write error
}

void restore_signals() {
    for (int sig : fault_signals)
        std::signal(sig, SIG_DFL);
    for (int sig : end_signals)
        std::signal(sig, SIG_DFL);
    std::signal(SIGALRM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
}

void add_restore(const char* s) {
    if (!s || s == reinterpret_cast<const char*>(-1)) return;
    size_t n = std::strlen(s);
    if (restore_len + n >= sizeof restore_seq) return;
    std::memcpy(restore_seq + restore_len, s, n);
    restore_len += n;
}

void prepare_restore() {
    restore_len = 0;
    add_restore(tigetstr(const_cast<char*>("sgr0")));
    add_restore(tigetstr(const_cast<char*>("cnorm")));
    add_restore(tigetstr(const_cast<char*>("rmcup")));
    add_restore(keypad_off);
    if (term.kitty) add_restore(kitty_pop);
    add_restore("\r\n");
}

// DOS colour numbers to curses colours.
const short dos_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void init_colours() {
    term.colours = has_colors() && start_color() == OK;
    if (!term.colours) return;
    term.bright = COLORS >= 16 && COLOR_PAIRS >= 16 * 8;
    if (COLOR_PAIRS < 8 * 8) {
        term.colours = false;
        return;
    }
    int stride = term.bright ? 16 : 8;
    term.pair_base = COLOR_PAIRS > 8 * stride ? 1 : 0;
    if (term.pair_base == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int bg = 0; bg < 8; bg++)
        for (int fg = 0; fg < stride; fg++) {
            short pair = static_cast<short>(term.pair_base + bg * stride + fg);
            short f = static_cast<short>(dos_colours[fg & 7] + ((fg & 8) ? 8 : 0));
            if (pair > 0) init_pair(pair, f, dos_colours[bg]);
        }
}

// The curses attributes and colour pair of a DOS attribute byte.
attr_t curses_attr(uint8_t a, int mode, short* pair) {
    attr_t at = (a & 0x80) ? A_BLINK : A_NORMAL;
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    if (mode == mode_c80 && term.colours) {
        if (term.bright) {
            *pair = static_cast<short>(term.pair_base + bg * 16 + fg);
        } else {
            *pair = static_cast<short>(term.pair_base + bg * 8 + (fg & 7));
            if (fg & 8) at |= A_BOLD;
        }
        return at;
    }
    // Monochrome: light on dark, reverse where the background is lit.
    *pair = 0;
    if (bg != 0 && (fg & 7) == 0) at |= A_REVERSE;
    if (fg & 8) at |= A_BOLD;
    if (mode == mode_mono && (a & 0x77) == 0x01) at |= A_UNDERLINE;
    return at;
}

void draw_cell(int y, int x, Cell c, int mode) {
    short pair = 0;
    attr_t at = curses_attr(c.attr, mode, &pair);
    wchar_t wc[2] = {static_cast<wchar_t>(cp437_glyphs[c.ch]), L'\0'};
    cchar_t cc;
    setcchar(&cc, wc, at, pair, nullptr);
    mvadd_wch(y, x, &cc); // the bottom-right cell reports ERR but is drawn
}

void take_resize() {
    if (resized) {
        resized = 0;
        winsize ws;
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
        term.redraw_all = true;
    }
    if (continued) {
        continued = 0;
        reset_prog_mode();
        write_out(keypad_on, sizeof keypad_on - 1);
        term.redraw_all = true;
    }
}

void draw_screen() {
    const Cell* cells = console_cells();
    int mode = con_mode();
    if (mode != term.mode_drawn) term.redraw_all = true;
    if (term.redraw_all) clearok(curscr, TRUE);
    for (int y = 0; y < screen_rows; y++)
        for (int x = 0; x < screen_cols; x++) {
            Cell c = cells[y * screen_cols + x];
            Cell& d = term.drawn[y][x];
            if (term.redraw_all || c.ch != d.ch || c.attr != d.attr) {
                draw_cell(y, x, c, mode);
                d = c;
            }
        }
    term.redraw_all = false;
    term.mode_drawn = mode;
}

void draw_cursor() {
    int x, y;
    console_cursor_abs(&x, &y);
    move(y - 1, x - 1);
    int shown = console_cursor_shown() ? 1 : 0;
    if (shown != term.cursor_drawn) {
        curs_set(shown);
        term.cursor_drawn = shown;
    }
}

// A terminal that has gone away ends the program as a hang-up signal does;
// waiting on it would only spin.
void read_terminal(uint64_t now) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (term.input.size() < input_limit && poll(&p, 1, 0) > 0) {
        ssize_t n = -1;
        if (p.revents & POLLIN) {
            uint8_t buf[256];
            size_t room = input_limit - term.input.size();
            n = read(STDIN_FILENO, buf, room < sizeof buf ? room : sizeof buf);
            if (n > 0) {
                if (term.input.empty()) term.input_since = now;
                term.input.insert(term.input.end(), buf, buf + n);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        }
        if (n == 0 || (n < 0 && errno == EIO) || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            std::raise(SIGHUP);
        return;
    }
}

// The keys as this program reads them, and as the terminal had them before.
void keys_on() {
    write_out(keypad_on, sizeof keypad_on - 1);
    if (term.kitty) write_out(kitty_push, sizeof kitty_push - 1);
}

void keys_off() {
    write_out(keypad_off, sizeof keypad_off - 1);
    if (term.kitty) write_out(kitty_pop, sizeof kitty_pop - 1);
}

void start_kitty() {
    if (term.kitty) return;
    term.kitty = true;
    write_out(kitty_push, sizeof kitty_push - 1);
    prepare_restore();
}

// What a decoded key does to the queue and the shift state.
void take_key(const DecodedKey& d, uint64_t now) {
    if (d.kitty_reply) start_kitty();
    if (d.ctrl_break) key_raise_break();
    if (d.mod_key) term.kitty_mods_seen = true;
    if (d.word != 0) key_push(d.word);
    if (term.console_shift || (d.word == 0 && !d.mod_key)) return;
    if (term.kitty_mods_seen) {
        term.kitty_held = kitty_held_after(term.kitty_held, d);
        key_set_shift(shift_of_kitty_held(term.kitty_held));
        term.modifier_held = false;
        return;
    }
    key_set_shift(d.shift);
    term.modifier_held = d.shift != 0;
    term.modifier_at = now;
}

void decode_input(uint64_t now) {
    size_t used = 0;
    while (used < term.input.size() && key_room() > 0) {
        bool final = now - term.input_since >= lone_esc_us;
        DecodedKey d = decode_key(term.input.data() + used, term.input.size() - used, final,
                                  term.linux_console, term.keypad_cursor);
        if (d.consumed == 0) break;
        used += d.consumed;
        take_key(d, now);
    }
    term.input.erase(term.input.begin(), term.input.begin() + static_cast<long>(used));
    if (term.modifier_held && now - term.modifier_at > modifier_hold_us) {
        key_set_shift(0);
        term.modifier_held = false;
    }
}

// On a Linux console the shift keys are seen as they are pressed and let go.
bool read_console_shift(uint8_t* state) {
    char arg = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return false;
    *state = shift_of_console_state(static_cast<uint8_t>(arg));
    return true;
}

// Its keypad sends the same with NumLock on or off; the flag tells them apart.
bool console_numlock_off() {
    char flags = 0;
    return ioctl(STDIN_FILENO, KDGKBLED, &flags) == 0 && !(flags & K_NUMLOCK);
}

void close_at_exit() {
    term_close();
}

bool has_cap(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    return s && s != reinterpret_cast<const char*>(-1) && *s;
}

std::string size_notice() {
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  "This program needs a terminal of at least 80 columns and 25 rows; "
                  "this one has %d columns and %d rows.",
                  COLS, LINES);
    return msg;
}

// While the terminal is too small the notice is shown in place of the screen;
// once it is large enough again the whole screen is drawn anew.
bool show_if_too_small() {
    bool small = LINES < screen_rows || COLS < screen_cols;
    if (small && (!term.too_small || term.redraw_all)) {
        attrset(A_NORMAL);
        erase();
        mvaddstr(0, 0, size_notice().c_str());
        refresh();
    }
    term.too_small = small;
    if (small) term.redraw_all = true;
    return small;
}

void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool blank(Cell c) {
    return c.ch == ' ' || c.ch == 0;
}

// The text of the screen a program left, as lines for the normal screen:
// trailing blanks and blank rows at the end left out.
std::string screen_lines(const Cell* cells) {
    int rows = screen_rows;
    auto row_end = [&](int y) {
        int end = screen_cols;
        while (end > 0 && blank(cells[y * screen_cols + end - 1]))
            --end;
        return end;
    };
    while (rows > 0 && row_end(rows - 1) == 0)
        --rows;
    std::string out;
    for (int y = 0; y < rows; y++) {
        int end = row_end(y);
        for (int x = 0; x < end; x++) {
            Cell c = cells[y * screen_cols + x];
            put_utf8(out, blank(c) ? U' ' : cp437_glyphs[c.ch]);
        }
        out += "\r\n";
    }
    return out;
}

// On DOS the screen stayed as the program left it. A terminal with an
// alternate screen takes the program's screen away when it is restored, so
// its text is written again on the normal screen; a terminal without one (the
// Linux console) keeps it anyway. A child of our own PC leaves nothing: its
// parent draws its screen again at once.
void leave_last_words(int status) {
    if (!has_cap("rmcup") || std::getenv(child_mark)) return;
    const Cell* cells = console_last_words(status != 0);
    if (!cells) return;
    std::string text = screen_lines(cells);
    write_out(text.data(), text.size());
}

} // namespace

bool term_open(std::string* why) {
    if (term.open) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        *why = "This program needs a terminal for its input and output.";
        return false;
    }
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (tcgetattr(STDIN_FILENO, &saved_termios) == 0) have_saved_termios = true;
    term = TermState{};
    term.screen = newterm(nullptr, stdout, stdin);
    if (!term.screen) {
        const char* t = std::getenv("TERM");
        *why = std::string("Cannot use the terminal type ") + (t ? t : "(unset)") + ".";
        return false;
    }
    set_term(term.screen);
    const char* t = std::getenv("TERM");
    std::string refusal;
    if (!has_cap("cup"))
        refusal = std::string("Cannot use the terminal type ") + (t ? t : "(unset)") +
                  ": it cannot move the cursor.";
    else if (LINES < screen_rows || COLS < screen_cols)
        refusal = size_notice();
    if (!refusal.empty()) {
        endwin();
        delscreen(term.screen);
        term.screen = nullptr;
        *why = refusal;
        return false;
    }
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE); // the escape sequences are decoded here
    // Typed keys must not cut a screen update short: only a change of the
    // cells draws again, so what was left out would stay missing.
    typeahead(-1);
    init_colours();
    term.linux_console = t && std::strncmp(t, "linux", 5) == 0;
    uint8_t state;
    term.console_shift = read_console_shift(&state);
    prepare_restore();
    install_signals();
    if (!exit_hook_set) {
        std::atexit(close_at_exit);
        exit_hook_set = true;
    }
    keys_on();
    if (!term.console_shift) write_out(kitty_query, sizeof kitty_query - 1);
    term.open = true;
    handed_over = 0;
    term_refresh();
    return true;
}

void term_close_at_end(int status) {
    if (!term.open) return;
    bool drawn = !term.suspended;
    term_close();
    if (drawn) leave_last_words(status);
}

void term_close() {
    if (!term.open) return;
    term.open = false;
    if (!term.suspended) {
        keys_off();
        endwin();
    }
    if (have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    restore_signals();
    term.suspended = false;
}

int term_take_end_signal() {
    int sig = end_signal;
    if (sig) end_signal = 0;
    return sig;
}

uint64_t term_wake_at() {
    uint64_t at = UINT64_MAX;
    if (!term_active()) return at;
    if (!term.input.empty() && key_room() > 0) at = term.input_since + lone_esc_us;
    if (term.modifier_held) at = std::min(at, term.modifier_at + modifier_hold_us + 1);
    return at;
}

bool term_active() {
    return term.open && !term.suspended;
}
int term_fd() {
    return term_active() ? STDIN_FILENO : -1;
}

void term_pump() {
    if (!term_active()) return;
    uint64_t now = now_us();
    read_terminal(now);
    if (term.console_shift) term.keypad_cursor = console_numlock_off();
    decode_input(now);
    uint8_t state;
    if (term.console_shift && read_console_shift(&state)) key_set_shift(state);
}

void term_discard_input() {
    term.input.clear();
}

void term_refresh() {
    if (!term_active()) return;
    take_resize();
    if (show_if_too_small()) {
        term.last_refresh = now_us();
        return;
    }
    bool dirty = console_take_dirty();
    if (dirty || term.redraw_all) {
        draw_screen();
        if (console_take_bells() > 0) beep();
        draw_cursor();
        refresh();
    }
    term.last_refresh = now_us();
}

void term_refresh_soon() {
    if (!term_active() || !console_dirty()) return;
    if (now_us() - term.last_refresh >= refresh_gap_us) term_refresh();
}

void term_suspend() {
    if (!term_active()) return;
    term_refresh();
    keys_off();
    def_prog_mode();
    endwin();
    if (have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    handed_over = 1;
    term.suspended = true;
}

void term_resume() {
    if (!term.open || !term.suspended) return;
    reset_prog_mode();
    keys_on();
    term.kitty_held = 0;
    term.suspended = false;
    handed_over = 0;
    term.input.clear();
    term.redraw_all = true;
    term.cursor_drawn = -1;
    term_refresh();
}

} // namespace pc
