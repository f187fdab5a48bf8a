// The BIOS keyboard queue with push-back, the shift-state byte and Ctrl-Break.
// Every call is a keyboard service point: what the terminal has sent is
// decoded into the queue, a pending Ctrl-Break runs the program's handler, and
// a program that keeps testing an empty queue is idle: the live PC sleeps and
// the headless PC releases the next script key.
#include "pc/keyboard.h"
#include "pc/keyboard_internal.h"

#include <csignal>

#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/headless.h"
#include "pc/headless_internal.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "pc/terminal.h"

namespace pc {
namespace {

constexpr int queue_size = 15; // the BIOS buffer holds 15 keys
constexpr int live_tests_before_sleep = 2;

struct KeyboardState {
    uint16_t queue[queue_size] = {};
    int head = 0;
    int count = 0;
    int pushed_back = -1;  // one key of push-back
    int pending_scan = -1; // the scan code that follows a 0
    uint8_t shift = 0;
    BreakHandler handler = nullptr;
    bool in_break = false;
    int empty_tests = 0;
    int spent_tests = 0; // empty key tests in a row with the script spent
    uint64_t activity_seen = 0;
    uint64_t busy_seen = 0; // for spent_tests: work since the last key test
};

KeyboardState kb;
volatile std::sig_atomic_t break_flag = 0;

bool key_waiting() {
    return kb.pushed_back >= 0 || kb.pending_scan >= 0 || kb.count > 0;
}

// The handler reads keys itself, so a break raised while it runs waits.
void run_break_handler() {
    if (!break_flag || kb.in_break) return;
    break_flag = 0;
    struct Guard {
        Guard() { kb.in_break = true; }
        ~Guard() { kb.in_break = false; }
    } guard;
    int go_on = kb.handler ? kb.handler() : 0;
    if (!go_on) dos_exit(1);
}

void keyboard_service() {
    clock_passive_point();
    term_pump();
    run_break_handler();
}

uint16_t pop_word() {
    uint16_t w = kb.queue[kb.head];
    kb.head = (kb.head + 1) % queue_size;
    kb.count--;
    return w;
}

// One more empty key test; true when the program counts as idle waiting.
// Device polls count as something happening for the script, so that keys are
// not released into a transfer; the live PC sleeps through them.
bool idle_tester() {
    uint64_t serial = is_headless() ? clock_activity_serial() : clock_busy_serial();
    if (serial != kb.activity_seen) {
        kb.activity_seen = serial;
        kb.empty_tests = 0;
    }
    kb.empty_tests++;
    return kb.empty_tests >= (is_headless() ? script_release_tests : live_tests_before_sleep);
}

// Work (a port write, a delay, a byte taken) since the last key test: a
// program at work with the script spent is not waiting, so its key tests
// must not jump the clock; only looking at ports is no work.
bool worked_since_last_test() {
    uint64_t serial = clock_busy_serial();
    bool worked = serial != kb.busy_seen;
    kb.busy_seen = serial;
    return worked;
}

} // namespace

void keyboard_reset() {
    kb = KeyboardState{};
    break_flag = 0;
}

bool key_push(uint16_t word) {
    if (kb.count >= queue_size) return false;
    kb.queue[(kb.head + kb.count) % queue_size] = word;
    kb.count++;
    return true;
}

bool key_waiting_any() {
    return key_waiting();
}

int key_room() {
    return queue_size - kb.count;
}
void key_set_shift(uint8_t state) {
    kb.shift = state;
}
void key_raise_break() {
    break_flag = 1;
}

int key_getch() {
    for (;;) {
        keyboard_service();
        if (kb.pushed_back >= 0) {
            int c = kb.pushed_back;
            kb.pushed_back = -1;
            return c;
        }
        if (kb.pending_scan >= 0) {
            int c = kb.pending_scan;
            kb.pending_scan = -1;
            return c;
        }
        if (kb.count > 0) {
            uint16_t w = pop_word();
            clock_note_key();
            if ((w & 0xFF) == 0) {
                kb.pending_scan = w >> 8;
                return 0;
            }
            return w & 0xFF;
        }
        if (!is_headless() || !headless_release()) clock_idle_step();
    }
}

bool key_hit() {
    keyboard_service();
    if (key_waiting()) {
        kb.empty_tests = 0;
        kb.spent_tests = 0;
        return true;
    }
    bool idle = idle_tester();
    if (!is_headless()) {
        if (idle) clock_idle_step();
        return key_waiting();
    }
    bool worked = worked_since_last_test();
    kb.spent_tests = headless_script_spent() && !worked ? kb.spent_tests + 1 : 0;
    if (idle && headless_release()) {
        kb.empty_tests = 0;
    } else if (idle && clock_passive_run() >= script_release_tests) {
        clock_idle_step();
    } else if (kb.spent_tests >= script_release_tests) {
        clock_spent_wait();
    }
    return key_waiting();
}

void key_ungetch(int c) {
    if (kb.pushed_back < 0) kb.pushed_back = c & 0xFF;
}

void key_flush() {
    keyboard_service();
    kb.count = 0;
    kb.pending_scan = -1;
    kb.pushed_back = -1;
    term_discard_input();
}

uint8_t key_shift_state() {
    keyboard_service();
    clock_live_passive_wait();
    return kb.shift;
}

void set_break_handler(BreakHandler h) {
    kb.handler = h;
}

} // namespace pc
