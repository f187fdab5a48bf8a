// The one-key readers over the PC's keyboard queue.
#include "shell/keys.h"

#include <cctype>

#include "pc/keyboard.h"

int wait_key() {
    int k = pc::key_getch();
    // The second read takes the scan code off the queue, or the next reader would see it as a key.
    if (k == 0) pc::key_getch();
    return k;
}

int upper_key() {
    return key_upper(wait_key());
}

bool yes_key() {
    return upper_key() == 'Y';
}

int read_key_code(bool* extended) {
    int k = pc::key_getch();
    if (extended != nullptr) *extended = (k == 0);
    if (k == 0) k = pc::key_getch();
    return k;
}

int key_upper(int c) {
    // toupper is defined only for unsigned char values and EOF, so other codes bypass it.
    return (c >= 0 && c < 256) ? std::toupper(c) : c;
}

int fkey_scan(int scan) {
    constexpr int rows[] = {pc::scan::f1, pc::scan::shift_f1, pc::scan::ctrl_f1, pc::scan::alt_f1};
    constexpr int keys_in_row = pc::scan::f10 - pc::scan::f1 + 1;
    // Each row is ten consecutive codes: ctrl_f1 + 2 gives f1 + 2, the code of F3.
    for (int first : rows)
        if (scan >= first && scan < first + keys_in_row) return scan - first + pc::scan::f1;
    return 0;
}

namespace {

// The waiting key as wait_key gives it, or -1 when none waits.
int waiting_key() {
    // -1 keeps an empty queue apart from 0, an extended key.
    if (!pc::key_hit()) return -1;
    return wait_key();
}

} // namespace

bool esc_waiting() {
    return waiting_key() == key_esc;
}

bool esc_waiting_7bit() {
    int k = waiting_key();
    return k > 0 && (k & 0x7F) == key_esc;
}
