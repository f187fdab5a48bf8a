// The window stack. Only the newest framed window keeps its covered text in a
// near block; opening another moves that block to a far kept copy, and closing
// a level brings its copy back near before it is written to the screen.
#include "shell/window.h"

#include <cstring>

#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"

WindowStack window_stack = {{}, {}, {}, {}, {}, {}, {}, nullptr, 1};

static int16_t block_level(const uint8_t* b) {
    int16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

static int16_t block_count(const uint8_t* b) {
    int16_t v;
    std::memcpy(&v, b + 2, 2);
    return v;
}

static void block_header(uint8_t* b, int16_t level, int16_t count) {
    std::memcpy(b, &level, 2);
    std::memcpy(b + 2, &count, 2);
}

static int16_t rect_count(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return static_cast<int16_t>((right - left + 1) * 2 * (bottom - top + 1));
}

void set_colours(int16_t back, int16_t text) {
    pc::con_textattr(((back << 4) & 0x70) | (text & 0x8F));
}

static void inner_current(int16_t level) {
    WindowStack& w = window_stack;
    pc::con_window(w.left[level] + 1, w.top[level] + 1, w.right[level] - 1, w.bottom[level] - 1);
    set_colours(w.back[level], w.text[level]);
}

// The frame is drawn so that no character goes straight into the last row:
// the bottom edge is written one row up and pushed down by an inserted line.
static void draw_frame(int16_t w, int16_t h) {
    pc::con_gotoxy(1, h - 1);
    pc::con_putch(0xC8);
    for (int i = 0; i < w - 2; i++)
        pc::con_putch(0xCD);
    pc::con_putch(0xBC);
    pc::con_gotoxy(1, 1);
    pc::con_insline();
    pc::con_gotoxy(1, 1);
    pc::con_putch(0xC9);
    for (int i = 0; i < w - 2; i++)
        pc::con_putch(0xCD);
    pc::con_putch(0xBB);
    for (int16_t r = 2; r <= h - 1; r++) {
        pc::con_gotoxy(1, r);
        pc::con_putch(0xBA);
        pc::con_gotoxy(w, r);
        pc::con_putch(0xBA);
    }
}

int16_t save_it() {
    WindowStack& w = window_stack;
    uint8_t* near = w.current;
    if (near == nullptr) return 0;
    int16_t level = block_level(near);
    uint32_t size = static_cast<uint16_t>(block_count(near) + save_header);
    uint8_t* far = static_cast<uint8_t*>(log_farmalloc(size));
    if (far != nullptr) std::memcpy(far, near, size);
    if (level >= 0 && level < win_levels) {
        // A level opened twice: only its newest text can be given back.
        if (w.kept[level] != nullptr) log_farfree(w.kept[level]);
        w.kept[level] = far;
    } else if (far != nullptr) {
        log_farfree(far);
    }
    log_free(near);
    w.current = nullptr;
    return 0;
}

int16_t win_on(int16_t level, int16_t left, int16_t top, int16_t right, int16_t bottom,
               int16_t back, int16_t text) {
    WindowStack& w = window_stack;
    int16_t result = 0;
    if (level < 0 || level >= win_levels) return -1;
    if (w.first_call) {
        w.first_call = 0;
        for (auto& k : w.kept)
            k = nullptr;
    }
    if (level > 0 && left == w.left[level - 1] + 1) left++;
    int16_t count = rect_count(left, top, right, bottom);
    if (w.current != nullptr) save_it();
    if (level > 0 && count > 0) {
        uint8_t* b = static_cast<uint8_t*>(log_malloc(static_cast<uint16_t>(count + save_header)));
        if (b != nullptr) {
            block_header(b, level, count);
            if (pc::con_gettext(left, top, right, bottom, b + save_header)) {
                w.current = b;
            } else {
                pc::con_printf("WIN_ON ERROR #%d, gettext FAIL\a\r\nANY KEY", level);
                wait_key();
                log_free(b);
                result = -1;
            }
        }
    }
    w.left[level] = left;
    w.top[level] = top;
    w.right[level] = right;
    w.bottom[level] = bottom;
    w.back[level] = back;
    w.text[level] = text;
    pc::con_window(left, top, right, bottom);
    set_colours(back, text);
    pc::con_clrscr();
    if (level > 0) draw_frame(right - left + 1, bottom - top + 1);
    inner_current(level);
    pc::con_clrscr();
    return result;
}

static void lost_text(const char* msg) {
    pc::con_clrscr();
    pc::con_puts(msg);
}

// Gives back the text of level n; false when it was lost.
static bool restore_level(int16_t n) {
    WindowStack& w = window_stack;
    for (;;) {
        if (w.current != nullptr && block_level(w.current) == n) {
            if (w.kept[n] != nullptr) {
                pc::con_printf("WIN_ERROR-Far & Near WIN %d\a\r\nANY KEY", n);
                wait_key();
                log_farfree(w.kept[n]);
                w.kept[n] = nullptr;
            }
            // A block that does not fit the stored rectangle is not written.
            if (block_count(w.current) == rect_count(w.left[n], w.top[n], w.right[n], w.bottom[n]))
                pc::con_puttext(w.left[n], w.top[n], w.right[n], w.bottom[n],
                                w.current + save_header);
            log_free(w.current);
            w.current = nullptr;
            return true;
        }
        if (w.current != nullptr) {
            pc::con_printf("WIN_ERROR-winoff(%d),local=%d\a\r\nANY KEY", n, block_level(w.current));
            wait_key();
            save_it();
            continue;
        }
        uint8_t* kept = w.kept[n];
        if (kept == nullptr) {
            lost_text(" LOW MEMORY\r\n TEXT NOT SAVED ");
            return false;
        }
        uint16_t size = static_cast<uint16_t>(block_count(kept) + save_header);
        uint8_t* b = static_cast<uint8_t*>(log_malloc(size));
        if (b != nullptr) std::memcpy(b, kept, size);
        log_farfree(kept);
        w.kept[n] = nullptr;
        if (b == nullptr) {
            lost_text(" LOW MEMORY\r\n TEXT NOT RECOVERED ");
            return false;
        }
        w.current = b;
    }
}

int16_t win_off(int16_t level) {
    WindowStack& w = window_stack;
    if (level > 9) {
        pc::con_printf("WIN_ERROR win %d > 9\a\r\nANY KEY", level);
        wait_key();
        return -1;
    }
    if (level <= 0) {
        pc::con_window(w.left[0], w.top[0], w.right[0], w.bottom[0]);
        set_colours(w.back[0], w.text[0]);
        return 0;
    }
    restore_level(level);
    inner_current(level - 1);
    return 0;
}

// With the PC's reset, which frees the heaps.
void window_reset() {
    window_stack = WindowStack{{}, {}, {}, {}, {}, {}, {}, nullptr, 1};
}
