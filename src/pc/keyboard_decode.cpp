/*
 * Turns the first key in a buffer of terminal bytes into a DecodedKey, keeping no state between
 * calls. decode_key looks at the first byte: ESC goes to decode_escape, which picks the CSI, SS3
 * or Alt+key reading, and bytes from 0x80 up go to decode_utf8. CSI sequences ending in 'u' pass
 * on to decode_kitty. The caller skips the consumed bytes and calls again; a count of 0 asks it to
 * return with more bytes or with final set. For the kitty protocol the caller also carries a set
 * of held modifiers from key to key through kitty_held_after.
 */
#include "pc/keyboard_decode.h"

#include <linux/keyboard.h>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

constexpr uint8_t esc = 0x1B;
constexpr size_t max_sequence = 32; // longer runs without a final byte are dropped

// The named keys of the escape sequences.
enum Named {
    k_none,
    k_up,
    k_down,
    k_right,
    k_left,
    k_home,
    k_end,
    k_pgup,
    k_pgdn,
    k_ins,
    k_del,
    k_center,
    // k_f1 to k_f12 must stay consecutive and in order: named_word, tilde_key and decode_csi reach
    // them by adding a number to the first.
    k_f1,
    k_f2,
    k_f3,
    k_f4,
    k_f5,
    k_f6,
    k_f7,
    k_f8,
    k_f9,
    k_f10,
    k_f11,
    k_f12,
    k_backtab,
    k_kp_plus,
    k_kp_minus
};

// Shift has no column, so a shifted cursor key keeps its plain scan code and shows Shift only in
// DecodedKey::shift. Function keys have no row; named_word computes theirs.
struct NamedScans {
    Named key;
    uint8_t plain, ctrl, alt; // 0: same as plain
};

// Enhanced keyboard scan codes.
const NamedScans named_scans[] = {
    {k_up, 0x48, 0x8D, 0x98},      {k_down, 0x50, 0x91, 0xA0},     {k_right, 0x4D, 0x74, 0x9D},
    {k_left, 0x4B, 0x73, 0x9B},    {k_home, 0x47, 0x77, 0x97},     {k_end, 0x4F, 0x75, 0x9F},
    {k_pgup, 0x49, 0x84, 0x99},    {k_pgdn, 0x51, 0x76, 0xA1},     {k_ins, 0x52, 0x92, 0xA2},
    {k_del, 0x53, 0x93, 0xA3},     {k_center, 0x4C, 0x8F, 0},      {k_backtab, 0x0F, 0, 0},
    {k_kp_plus, 0x4E, 0x90, 0x4E}, {k_kp_minus, 0x4A, 0x8E, 0x4A},
};

constexpr int param_limit = 9'999'999; // more than any key number; no overflow

// The cap holds v at 9,999,999, so the next step reaches at most 99,999,999 and fits a 32-bit int
// however many digits arrive.
int add_digit(int v, uint8_t c) {
    v = v * 10 + (c - '0');
    return v > param_limit ? param_limit : v;
}

// The modifier parameter of xterm's sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl).
uint8_t shift_of_param(int m) {
    // A missing parameter is stored as 0 and means no modifiers, like 1. A 6 gives bits 5, which
    // is Shift and Ctrl; bits above 4 are ignored.
    if (m < 2) return 0;
    int bits = m - 1;
    uint8_t s = 0;
    if (bits & 1) s |= shift_right;
    if (bits & 2) s |= shift_alt;
    if (bits & 4) s |= shift_ctrl;
    return s;
}

// The low byte stays 0, which marks an extended key: F1 becomes 0x3B00.
uint16_t ext(int scan) {
    return static_cast<uint16_t>(scan << 8);
}

// The BIOS word of a named key with modifiers: Alt before Ctrl before Shift.
uint16_t named_word(Named k, uint8_t shift) {
    // Ctrl+F5 has i = 4 and gives 0x5E + 4 = 0x62.
    if (k >= k_f1 && k <= k_f10) {
        int i = k - k_f1;
        if (shift & shift_alt) return ext(scan::alt_f1 + i);
        if (shift & shift_ctrl) return ext(scan::ctrl_f1 + i);
        if (shift & (shift_left | shift_right)) return ext(scan::shift_f1 + i);
        return ext(scan::f1 + i);
    }
    if (k == k_f11 || k == k_f12) {
        int i = k - k_f11;
        if (shift & shift_alt) return ext(0x8B + i);
        if (shift & shift_ctrl) return ext(0x89 + i);
        if (shift & (shift_left | shift_right)) return ext(0x87 + i);
        return ext(0x85 + i);
    }
    // A 0 in the table falls through to the next test, so Alt with the centre key gives its plain
    // 0x4C. k_none has no row and ends as 0, no key.
    for (const NamedScans& n : named_scans) {
        if (n.key != k) continue;
        if ((shift & shift_alt) && n.alt) return ext(n.alt);
        if ((shift & shift_ctrl) && n.ctrl) return ext(n.ctrl);
        return ext(n.plain);
    }
    return 0;
}

DecodedKey named(size_t consumed, Named k, uint8_t shift) {
    DecodedKey d;
    d.consumed = consumed;
    d.word = named_word(k, shift);
    d.shift = shift;
    return d;
}

// The scan byte is left 0 and so are the modifiers; callers that know the modifiers set shift
// afterwards. A c of 0 would read as no key, which is why Ctrl+@ is built with ext(3) instead.
DecodedKey ascii(size_t consumed, int c) {
    DecodedKey d;
    d.consumed = consumed;
    d.word = static_cast<uint16_t>(c & 0xFF);
    return d;
}

// With a count above 0 the bytes are dropped without a key; with 0 the caller is asked to wait for
// more.
DecodedKey nothing(size_t consumed) {
    DecodedKey d;
    d.consumed = consumed;
    return d;
}

// Takes just the ESC byte, so whatever follows is decoded by the next call as keys of its own.
DecodedKey lone_esc() {
    return ascii(1, esc);
}

// The numbered keys of "ESC [ n ~".
Named tilde_key(int n, bool linux_console, uint8_t* shift) {
    // The numbers have gaps at 16, 22, 27 and 30, so the function keys come in groups with their
    // own offsets: 15 is k_f1 + 4, F5, and 17 is F6.
    switch (n) {
    case 1:
    case 7:
        return k_home;
    case 2:
        return k_ins;
    case 3:
        return k_del;
    case 4:
    case 8:
        return k_end;
    case 5:
        return k_pgup;
    case 6:
        return k_pgdn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return static_cast<Named>(k_f1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return static_cast<Named>(k_f6 + n - 17);
    case 23:
    case 24:
        // 23 and 24 are F11 and F12 on a terminal, but Shift+F1 and Shift+F2 on the Linux console.
        // The Shift is added to the caller's modifiers before the word is looked up.
        if (!linux_console) return n == 23 ? k_f11 : k_f12;
        *shift |= shift_right;
        return n == 23 ? k_f1 : k_f2;
    case 25:
    case 26:
        *shift |= shift_right;
        return static_cast<Named>(k_f3 + n - 25);
    case 28:
    case 29:
        *shift |= shift_right;
        return static_cast<Named>(k_f5 + n - 28);
    case 31:
    case 32:
    case 33:
    case 34:
        *shift |= shift_right;
        return static_cast<Named>(k_f7 + n - 31);
    default:
        return k_none;
    }
}

// Shared by the CSI and SS3 forms; both also pass it lower-case cursor letters raised to upper
// case.
Named letter_key(uint8_t c) {
    switch (c) {
    case 'A':
        return k_up;
    case 'B':
        return k_down;
    case 'C':
        return k_right;
    case 'D':
        return k_left;
    case 'H':
        return k_home;
    case 'F':
        return k_end;
    case 'E':
    case 'G':
        return k_center;
    case 'P':
        return k_f1;
    case 'Q':
        return k_f2;
    case 'R':
        return k_f3;
    case 'S':
        return k_f4;
    case 'Z':
        return k_backtab;
    default:
        return k_none;
    }
}

// Alt+key: letters and digits as their Alt scan codes.
int alt_scan(uint8_t c) {
    // Each string follows a keyboard row, so the index is added to the row's first scan code: 'd'
    // is at 2 in row_a and gives 0x20. Reordering the letters would change the codes.
    static const char row_q[] = "qwertyuiop"; // 0x10..
    static const char row_a[] = "asdfghjkl";  // 0x1E..
    static const char row_z[] = "zxcvbnm";    // 0x2C..
    // Alt+Shift+letter sends the capital, and the scan code belongs to the key, not to the case.
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    for (int i = 0; row_q[i]; i++)
        if (row_q[i] == c) return 0x10 + i;
    for (int i = 0; row_a[i]; i++)
        if (row_a[i] == c) return 0x1E + i;
    for (int i = 0; row_z[i]; i++)
        if (row_z[i] == c) return 0x2C + i;
    if (c >= '1' && c <= '9') return 0x78 + (c - '1');
    if (c == '0') return 0x81;
    if (c == '-') return 0x82;
    if (c == '=') return 0x83;
    return 0;
}

// The kitty keyboard protocol: key numbers above the characters.
constexpr int kitty_press = 1, kitty_release = 3;
// The start of Unicode's private use area, so no real character is lost when decode_kitty drops
// the numbers from here up that it doesn't handle.
constexpr int kitty_first_private = 57344;
constexpr int kitty_kp_0 = 57399, kitty_kp_begin = 57427;
constexpr int kitty_left_shift = 57441, kitty_right_meta = 57452;

// Its keypad keys, KP_0 to KP_BEGIN: the character, or the named key.
struct KittyKeypad {
    // ch counts only when key is k_none.
    char ch;
    Named key;
};
// Indexed by the key number less kitty_kp_0, so the 29 rows must match 57399 to 57427 in order:
// 57412 is row 13, the keypad minus.
const KittyKeypad kitty_keypad[] = {
    {'0', k_none}, {'1', k_none},   {'2', k_none},  {'3', k_none}, {'4', k_none}, {'5', k_none},
    {'6', k_none}, {'7', k_none},   {'8', k_none},  {'9', k_none}, {'.', k_none}, {'/', k_none},
    {'*', k_none}, {0, k_kp_minus}, {0, k_kp_plus}, {13, k_none},  {'=', k_none}, {',', k_none},
    {0, k_left},   {0, k_right},    {0, k_up},      {0, k_down},   {0, k_pgup},   {0, k_pgdn},
    {0, k_home},   {0, k_end},      {0, k_ins},     {0, k_del},    {0, k_center},
};

// A modifier key pressed or let go: which one, in kitty's order (left Shift,
// Control, Alt, Super, Hyper, Meta, then the right ones).
DecodedKey kitty_modifier(size_t used, int code, int event) {
    // The word stays 0, so no key is typed. Right Shift, 57447, becomes 7, the bit number that
    // kitty_held_after uses for it.
    DecodedKey d = nothing(used);
    d.mod_key = static_cast<uint8_t>(code - kitty_left_shift + 1);
    d.mod_released = event == kitty_release;
    return d;
}

// Ctrl with a character key: its control code, as the PC gives it.
DecodedKey kitty_ctrl(size_t used, int code) {
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    // Sets the flag without a word, just as decode_key does for the byte 0x03.
    if (code == 'c') {
        DecodedKey d = nothing(used);
        d.ctrl_break = true;
        return d;
    }
    // Keeping the low five bits turns 'a' (0x61) into 1 and '[' (0x5B) into 27.
    if ((code >= 'a' && code <= 'z') || code == '[' || code == '\\' || code == ']')
        return ascii(used, code & 0x1F);
    if (code == '2' || code == '@') return DecodedKey{used, ext(3), shift_ctrl};
    if (code == '6') return ascii(used, 30);
    if (code == '-') return ascii(used, 31);
    return nothing(used);
}

// Enter, Tab, Backspace and Esc with their modifiers.
DecodedKey kitty_editing(size_t used, int code, uint8_t shift) {
    bool sh = shift & (shift_left | shift_right);
    DecodedKey d;
    switch (code) {
    // Alt is tested before Ctrl, as in named_word; these Alt forms are extended keys, while Ctrl
    // changes the ASCII code.
    case 13:
        d = shift & shift_alt ? DecodedKey{used, ext(0x1C)}
                              : ascii(used, shift & shift_ctrl ? 10 : 13);
        break;
    case 9:
        d = shift & shift_alt    ? DecodedKey{used, ext(0xA5)}
            : shift & shift_ctrl ? DecodedKey{used, ext(0x94)}
            : sh                 ? DecodedKey{used, ext(0x0F)}
                                 : ascii(used, 9);
        break;
    case 127:
        d = shift & shift_alt ? DecodedKey{used, ext(0x0E)}
                              : ascii(used, shift & shift_ctrl ? 127 : 8);
        break;
    // decode_kitty calls this for 13, 9, 127 and Esc only, so what is left here is Esc, which
    // types the same code with any modifiers.
    default:
        d = ascii(used, esc);
        break;
    }
    d.shift = shift;
    return d;
}

// "ESC [ key:alternates ; modifiers:event ; text u". Releases of other keys
// than modifiers are no keys; a repeat is a press.
DecodedKey decode_kitty(size_t used, const int (&v)[4][3]) {
    int code = v[0][0], event = v[1][1] == 0 ? kitty_press : v[1][1];
    // Comes before the release test, because a modifier let go must still be reported or it would
    // stay in the held set.
    if (code >= kitty_left_shift && code <= kitty_right_meta)
        return kitty_modifier(used, code, event);
    if (event == kitty_release) return nothing(used);
    uint8_t shift = shift_of_param(v[1][0]);
    DecodedKey d;
    // The keypad numbers lie above kitty_first_private, so they must be caught before the branch
    // that drops that range.
    if (code >= kitty_kp_0 && code <= kitty_kp_begin) {
        const KittyKeypad& k = kitty_keypad[code - kitty_kp_0];
        d = k.key != k_none ? named(used, k.key, shift) : ascii(used, k.ch);
    } else if (code == 13 || code == 9 || code == 127 || code == esc) {
        d = kitty_editing(used, code, shift);
    } else if (code == 0 || code >= kitty_first_private) {
        d = nothing(used);
    } else if (shift & shift_alt) {
        // Numbers from 0x80 up become 0 rather than being cut to a byte: 0x161 would otherwise
        // turn into 0x61 and pass for Alt+A.
        int scan = alt_scan(code < 0x80 ? static_cast<uint8_t>(code) : 0);
        d = scan ? DecodedKey{used, ext(scan)} : nothing(used);
    } else if (shift & shift_ctrl) {
        d = kitty_ctrl(used, code);
    } else {
        // The text the key types; without it the key number and Shift.
        int u = v[2][0] ? v[2][0] : code;
        // Only a to z can be raised here; what Shift makes of other keys depends on the layout and
        // has to come from the text field.
        if (!v[2][0] && (shift & (shift_left | shift_right)) && u >= 'a' && u <= 'z')
            u -= 'a' - 'A';
        // Control codes and characters that have no code page equivalent end as a negative c and
        // type nothing.
        int c = u < 0x80 ? (u >= 0x20 ? u : -1) : cp437_from_unicode(static_cast<char32_t>(u));
        d = c >= 0 ? ascii(used, c) : nothing(used);
    }
    d.shift = shift;
    return d;
}

// The parameters of "ESC [ ... final": fields split by ';', each with
// sub-parameters split by ':' (the event type and the text of the kitty
// keyboard protocol).
struct CsiParams {
    // The first index is the field, the second the sub-parameter. "97;6:1;65" puts 97 in [0][0], 6
    // in [1][0], 1 in [1][1] and 65 in [2][0]; what is absent stays 0, which the readers take as
    // the default.
    int value[4][3] = {};
    int fields = 0;
    bool marked = false; // a private marker or an intermediate: no key
    bool query = false;  // "ESC [ ?": a reply of the terminal
    size_t end = 0;      // index of the final byte
};

// False when the sequence is not complete (or too long: end is then its length).
bool parse_csi(const uint8_t* b, size_t n, CsiParams* p) {
    int sub = 0;
    size_t i = 2;
    for (; i < n && i < max_sequence; i++) {
        uint8_t c = b[i];
        int f = p->fields - 1;
        if (c >= '0' && c <= '9') {
            if (p->fields == 0) p->fields = 1, f = 0;
            // Extra fields and sub-parameters are read past but not stored, which keeps the writes
            // inside the array. fields still counts them, so decode_csi can reject the sequence.
            if (f < 4 && sub < 3) p->value[f][sub] = add_digit(p->value[f][sub], c);
        } else if (c == ';') {
            // A ';' with nothing before it closes an empty first field, so the count goes straight
            // to 2.
            p->fields = p->fields == 0 ? 2 : p->fields + 1;
            sub = 0;
        } else if (c == ':') {
            if (p->fields == 0) p->fields = 1;
            sub++;
        } else if (c == '?' && i == 2) {
            // Just behind the '[' it marks a reply; a later '?' falls to the next branch and
            // counts as a marker. That branch leaves out '$', which has to end the loop as rxvt's
            // Shift ending.
            p->query = true;
        } else if (c >= 0x20 && c <= 0x3F && c != '$') {
            p->marked = true;
        } else {
            break;
        }
    }
    // Set on failure too: the caller tells an overlong run, end at 32, from one that merely lacks
    // bytes.
    p->end = i;
    return i < n && i < max_sequence;
}

// "ESC [ params final": cursor keys, the numbered keys and F-keys with the
// modifier as second parameter; rxvt's '^' (Ctrl) and '$' (Shift) endings;
// the Linux console's "ESC [ [ A".."E" for F1 to F5; the kitty protocol's
// "ESC [ key ; modifiers : event ; text u" and its reply to a query.
DecodedKey decode_csi(const uint8_t* b, size_t n, bool final, bool linux_console) {
    // Must come before parse_csi, which would take the second '[' as the final byte and leave the
    // letter behind to be typed.
    if (n >= 3 && b[2] == '[') {
        if (n < 4) return final ? lone_esc() : nothing(0);
        if (b[3] >= 'A' && b[3] <= 'E') return named(4, static_cast<Named>(k_f1 + b[3] - 'A'), 0);
        return nothing(4);
    }
    CsiParams p;
    if (!parse_csi(b, n, &p)) {
        // An overlong run is dropped whole even without final, so the caller doesn't wait for an
        // ending that may not come.
        if (p.end >= max_sequence) return nothing(p.end);
        return final ? lone_esc() : nothing(0);
    }
    // For "ESC [ 1 ; 5 A" end is 5 and used is 6; parameter 5 means Ctrl, and the word is 0x8D00,
    // Ctrl+Up.
    uint8_t fin = b[p.end];
    size_t used = p.end + 1;
    if (p.query) {
        DecodedKey d = nothing(used);
        d.kitty_reply = fin == 'u' && !p.marked;
        return d;
    }
    if (p.marked || p.fields > 4) return nothing(used);
    if (fin == 'u') return decode_kitty(used, p.value);
    // Cursor and numbered keys can carry an event type too, and a release must not type the key a
    // second time.
    if (p.value[1][1] == kitty_release) return nothing(used);
    uint8_t shift = shift_of_param(p.value[1][0]);
    if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
        if (fin == '^') shift |= shift_ctrl;
        if (fin == '$') shift |= shift_right;
        if (fin == '@') shift |= shift_ctrl | shift_right;
        // tilde_key may add Shift, so the modifiers must be complete before named builds the word.
        Named k = tilde_key(p.value[0][0], linux_console, &shift);
        return k == k_none ? nothing(used) : named(used, k, shift);
    }
    // Lower-case a to d are rxvt's shifted cursor keys.
    if (fin >= 'a' && fin <= 'd') return named(used, letter_key(fin - 'a' + 'A'), shift_right);
    Named k = letter_key(fin);
    if (k == k_none || (fin == 'Z' && p.fields > 1)) return nothing(used);
    if (k == k_backtab) shift |= shift_right;
    return named(used, k, shift);
}

// The application keypad's 0 to 9 and '.' with NumLock off, as on the PC.
const Named keypad_cursor_keys[] = {k_ins,   k_end,  k_down, k_pgdn, k_left, k_center,
                                    k_right, k_home, k_up,   k_pgup, k_del};

// "ESC O x": application cursor keys, F1-F4, and the application keypad.
// On the Linux console ESC O P..S are the keypad's NumLock / * - keys.
DecodedKey decode_ss3(const uint8_t* b, size_t n, bool final, bool linux_console,
                      bool keypad_cursor) {
    size_t i = 2;
    int mod = 0;
    // At most four digits are taken, so "ESC O 5 P" reads as F1 with Ctrl.
    while (i < n && b[i] >= '0' && b[i] <= '9' && i < 6)
        mod = add_digit(mod, b[i++]);
    if (i >= n) return final ? lone_esc() : nothing(0);
    uint8_t c = b[i];
    size_t used = i + 1;
    uint8_t shift = shift_of_param(mod);
    // Comes first because the same letters mean digits and '.' further down. 'w' is index 7, Home;
    // 'n' lies outside p to y and takes the last entry, Del.
    if (keypad_cursor && ((c >= 'p' && c <= 'y') || c == 'n'))
        return named(used, keypad_cursor_keys[c == 'n' ? 10 : c - 'p'], shift);
    // Needed before letter_key, which would read P to S as F1 to F4.
    if (linux_console) {
        switch (c) {
        case 'P':
            return nothing(used);
        case 'Q':
            return ascii(used, '/');
        case 'R':
            return ascii(used, '*');
        case 'S':
            return named(used, k_kp_minus, shift);
        case 'l':
            return named(used, k_kp_plus, shift);
        }
    }
    switch (c) {
    case 'k':
        return named(used, k_kp_plus, shift);
    case 'm':
        return named(used, k_kp_minus, shift);
    case 'j':
        return ascii(used, '*');
    case 'o':
        return ascii(used, '/');
    case 'n':
        return ascii(used, '.');
    case 'l':
        return ascii(used, ',');
    case 'M':
        return ascii(used, 13);
    case 'X':
        return ascii(used, '=');
    }
    // Keypad 5 is the PC's centre key; the other digits stay digits.
    if (c == 'u') return named(used, k_center, shift);
    if (c >= 'p' && c <= 'y') return ascii(used, '0' + (c - 'p'));
    // Here the lower-case letters are rxvt's Ctrl with a cursor key, unlike the Shift they mean
    // after "ESC [".
    if (c >= 'a' && c <= 'd') return named(used, letter_key(c - 'a' + 'A'), shift_ctrl);
    Named k = letter_key(c);
    if (k == k_none || k == k_backtab) return nothing(used);
    return named(used, k, shift);
}

DecodedKey decode_escape(const uint8_t* b, size_t n, bool final, bool linux_console,
                         bool keypad_cursor) {
    if (n < 2) return final ? lone_esc() : nothing(0);
    if (b[1] == '[') return decode_csi(b, n, final, linux_console);
    if (b[1] == 'O') return decode_ss3(b, n, final, linux_console, keypad_cursor);
    if (b[1] == esc && n >= 3 && (b[2] == '[' || b[2] == 'O')) {
        // Esc before a sequence: the key with Alt (rxvt, and xterm's metaSendsEscape)
        DecodedKey d = decode_escape(b + 1, n - 1, final, linux_console, keypad_cursor);
        // A count of 1 means the inner sequence was unfinished and became an Esc. The outer ESC is
        // then an Esc as well, and the inner one waits for the next call.
        if (d.consumed <= 1) return d.consumed == 0 ? d : lone_esc();
        d.shift |= shift_alt;
        // The inner word was built without this Alt, so its key is searched for by word and coded
        // again: ESC ESC [ A starts as 0x4800 and ends as 0x9800 with 4 bytes consumed. ASCII
        // words stay as they are.
        if (d.word & 0xFF00) {
            for (int k = k_up; k <= k_kp_minus; k++)
                if (named_word(static_cast<Named>(k), d.shift & ~shift_alt) == d.word) {
                    d.word = named_word(static_cast<Named>(k), d.shift);
                    break;
                }
        }
        d.consumed++;
        return d;
    }
    // A third byte could still make this Alt with a sequence.
    if (b[1] == esc && n == 2 && !final) return nothing(0);
    int scan = alt_scan(b[1]);
    if (!scan) return lone_esc();
    // k_none serves only to fill in the count and Alt; the word is set next. "ESC x" gives 0x2D00.
    DecodedKey d = named(2, k_none, shift_alt);
    d.word = ext(scan);
    return d;
}

// A UTF-8 character as its CP437 code; characters outside the code page are dropped.
DecodedKey decode_utf8(const uint8_t* b, size_t n, bool final) {
    size_t len = (b[0] & 0xE0) == 0xC0   ? 2
                 : (b[0] & 0xF0) == 0xE0 ? 3
                 : (b[0] & 0xF8) == 0xF0 ? 4
                                         : 0;
    // A stray continuation byte or an invalid lead byte is skipped alone, so decoding picks up
    // again at the next byte.
    if (len == 0) return nothing(1);
    if (n < len) return final ? nothing(n) : nothing(0);
    // The shift leaves the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    char32_t u = b[0] & (0x7F >> len);
    for (size_t i = 1; i < len; i++) {
        // Drops only the bytes before the one that doesn't fit, which may itself begin a key.
        if ((b[i] & 0xC0) != 0x80) return nothing(i);
        u = (u << 6) | (b[i] & 0x3F);
    }
    int c = cp437_from_unicode(u);
    // A multi-byte character may not turn into an ASCII or control key, so lower codes are dropped
    // along with negative results.
    return c < 0x80 ? nothing(len) : ascii(len, c);
}

} // namespace

DecodedKey decode_key(const uint8_t* b, size_t n, bool final, bool linux_console,
                      bool keypad_cursor) {
    if (n == 0) return nothing(0);
    uint8_t c = b[0];
    if (c == esc) return decode_escape(b, n, final, linux_console, keypad_cursor);
    if (c == 0x03) {
        DecodedKey d = nothing(1);
        d.ctrl_break = true;
        return d;
    }
    if (c == 0x00) return DecodedKey{1, ext(3), shift_ctrl, false}; // Ctrl+@
    if (c == 0x7F) return ascii(1, 8);
    if (c >= 0x80) return decode_utf8(b, n, final);
    DecodedKey d = ascii(1, c);
    if (c < 0x20 && c != 8 && c != 9 && c != 13 && c != esc) d.shift = shift_ctrl;
    return d;
}

uint8_t shift_of_console_state(uint8_t kg) {
    // The KG_ names are bit numbers, not masks, hence the shift.
    auto held = [kg](int bit) { return (kg >> bit) & 1; };
    uint8_t s = 0;
    if (held(KG_SHIFT) || held(KG_SHIFTR)) s |= shift_right;
    if (held(KG_SHIFTL)) s |= shift_left;
    if (held(KG_CTRL) || held(KG_CTRLL) || held(KG_CTRLR)) s |= shift_ctrl;
    if (held(KG_ALT) || held(KG_ALTGR)) s |= shift_alt;
    return s;
}

namespace {

// Kitty's modifier keys as bits of the held set.
constexpr uint16_t kitty_bit(int key) {
    // Keys run from 1 to 12, so bit 0 stays unused and the set fits 16 bits.
    return static_cast<uint16_t>(1u << key);
}
constexpr uint16_t kitty_shifts = kitty_bit(1) | kitty_bit(7);
constexpr uint16_t kitty_ctrls = kitty_bit(2) | kitty_bit(8);
constexpr uint16_t kitty_alts = kitty_bit(3) | kitty_bit(9);

// Without the modifier both its keys are cleared. With it, a key already held is kept, so a known
// left Shift isn't changed into the right one; assumed is added only when neither is held.
uint16_t match_held(uint16_t held, bool down, uint16_t keys, uint16_t assumed) {
    if (!down) return static_cast<uint16_t>(held & ~keys);
    return held & keys ? held : static_cast<uint16_t>(held | assumed);
}

} // namespace

uint16_t kitty_held_after(uint16_t held, const DecodedKey& d) {
    if (d.mod_key) {
        uint16_t bit = kitty_bit(d.mod_key);
        return d.mod_released ? static_cast<uint16_t>(held & ~bit) : held | bit;
    }
    // A reply or a dropped sequence can carry a shift of 0 that says nothing about the keys, and
    // matching against it would clear modifiers still held.
    if (d.word == 0) return held;
    held = match_held(held, d.shift & (shift_left | shift_right), kitty_shifts, kitty_bit(7));
    held = match_held(held, d.shift & shift_ctrl, kitty_ctrls, kitty_bit(2));
    return match_held(held, d.shift & shift_alt, kitty_alts, kitty_bit(3));
}

// Super, Hyper and Meta may be in the set but have no bit in the result.
uint8_t shift_of_kitty_held(uint16_t held) {
    uint8_t s = 0;
    if (held & kitty_bit(1)) s |= shift_left;
    if (held & kitty_bit(7)) s |= shift_right;
    if (held & kitty_ctrls) s |= shift_ctrl;
    if (held & kitty_alts) s |= shift_alt;
    return s;
}

std::vector<int> decode_to_getch(const std::string& bytes, bool linux_console, bool keypad_cursor) {
    std::vector<int> out;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    while (n > 0) {
        // final is true because the string is complete: an unfinished sequence at its end comes
        // out as Esc and its other bytes.
        DecodedKey d = decode_key(p, n, true, linux_console, keypad_cursor);
        // Guards against looping for ever without progress.
        if (d.consumed == 0) break;
        if (d.ctrl_break)
            out.push_back(-1);
        else if (d.word != 0 && (d.word & 0xFF) == 0) {
            out.push_back(0);
            out.push_back(d.word >> 8);
        } else if (d.word != 0) {
            out.push_back(d.word & 0xFF);
        }
        p += d.consumed;
        n -= d.consumed;
    }
    return out;
}

} // namespace pc
