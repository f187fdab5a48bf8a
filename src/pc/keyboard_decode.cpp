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

int add_digit(int v, uint8_t c) {
    v = v * 10 + (c - '0');
    return v > param_limit ? param_limit : v;
}

// The modifier parameter of xterm's sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl).
uint8_t shift_of_param(int m) {
    if (m < 2) return 0;
    int bits = m - 1;
    uint8_t s = 0;
    if (bits & 1) s |= shift_right;
    if (bits & 2) s |= shift_alt;
    if (bits & 4) s |= shift_ctrl;
    return s;
}

uint16_t ext(int scan) {
    return static_cast<uint16_t>(scan << 8);
}

// The BIOS word of a named key with modifiers: Alt before Ctrl before Shift.
uint16_t named_word(Named k, uint8_t shift) {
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

DecodedKey ascii(size_t consumed, int c) {
    DecodedKey d;
    d.consumed = consumed;
    d.word = static_cast<uint16_t>(c & 0xFF);
    return d;
}

DecodedKey nothing(size_t consumed) {
    DecodedKey d;
    d.consumed = consumed;
    return d;
}

DecodedKey lone_esc() {
    return ascii(1, esc);
}

// The numbered keys of "ESC [ n ~".
Named tilde_key(int n, bool linux_console, uint8_t* shift) {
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

// "ESC [ params final": cursor keys, the numbered keys and F-keys with the
// modifier as second parameter; rxvt's '^' (Ctrl) and '$' (Shift) endings;
// the Linux console's "ESC [ [ A".."E" for F1 to F5.
DecodedKey decode_csi(const uint8_t* b, size_t n, bool final, bool linux_console) {
    if (n >= 3 && b[2] == '[') {
        if (n < 4) return final ? lone_esc() : nothing(0);
        if (b[3] >= 'A' && b[3] <= 'E') return named(4, static_cast<Named>(k_f1 + b[3] - 'A'), 0);
        return nothing(4);
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    size_t i = 2;
    for (; i < n && i < max_sequence; i++) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4) params[count - 1] = add_digit(params[count - 1], c);
        } else if (c == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (c >= 0x20 && c <= 0x3F && c != '$') {
            // private markers and intermediates: such sequences are no keys
            count = 5;
        } else {
            break;
        }
    }
    if (i >= max_sequence) return nothing(i);
    if (i >= n) return final ? lone_esc() : nothing(0);
    uint8_t fin = b[i];
    size_t used = i + 1;
    if (count > 4) return nothing(used);
    uint8_t shift = shift_of_param(params[1]);
    if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
        if (fin == '^') shift |= shift_ctrl;
        if (fin == '$') shift |= shift_right;
        if (fin == '@') shift |= shift_ctrl | shift_right;
        Named k = tilde_key(params[0], linux_console, &shift);
        return k == k_none ? nothing(used) : named(used, k, shift);
    }
    if (fin >= 'a' && fin <= 'd') return named(used, letter_key(fin - 'a' + 'A'), shift_right);
    Named k = letter_key(fin);
    if (k == k_none || (fin == 'Z' && count > 1)) return nothing(used);
    if (k == k_backtab) shift |= shift_right;
    return named(used, k, shift);
}

// "ESC O x": application cursor keys, F1-F4, and the application keypad.
// On the Linux console ESC O P..S are the keypad's NumLock / * - keys.
DecodedKey decode_ss3(const uint8_t* b, size_t n, bool final, bool linux_console) {
    size_t i = 2;
    int mod = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9' && i < 6)
        mod = add_digit(mod, b[i++]);
    if (i >= n) return final ? lone_esc() : nothing(0);
    uint8_t c = b[i];
    size_t used = i + 1;
    uint8_t shift = shift_of_param(mod);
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
    if (c >= 'a' && c <= 'd') return named(used, letter_key(c - 'a' + 'A'), shift_ctrl);
    Named k = letter_key(c);
    if (k == k_none || k == k_backtab) return nothing(used);
    return named(used, k, shift);
}

// Alt+key: letters and digits as their Alt scan codes.
int alt_scan(uint8_t c) {
    static const char row_q[] = "qwertyuiop"; // 0x10..
    static const char row_a[] = "asdfghjkl";  // 0x1E..
    static const char row_z[] = "zxcvbnm";    // 0x2C..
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

DecodedKey decode_escape(const uint8_t* b, size_t n, bool final, bool linux_console) {
    if (n < 2) return final ? lone_esc() : nothing(0);
    if (b[1] == '[') return decode_csi(b, n, final, linux_console);
    if (b[1] == 'O') return decode_ss3(b, n, final, linux_console);
    if (b[1] == esc && n >= 3 && (b[2] == '[' || b[2] == 'O')) {
        // Esc before a sequence: the key with Alt (rxvt, and xterm's metaSendsEscape)
        DecodedKey d = decode_escape(b + 1, n - 1, final, linux_console);
        if (d.consumed <= 1) return d.consumed == 0 ? d : lone_esc();
        d.shift |= shift_alt;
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
    if (b[1] == esc && n == 2 && !final) return nothing(0);
    int scan = alt_scan(b[1]);
    if (!scan) return lone_esc();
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
    if (len == 0) return nothing(1);
    if (n < len) return final ? nothing(n) : nothing(0);
    char32_t u = b[0] & (0x7F >> len);
    for (size_t i = 1; i < len; i++) {
        if ((b[i] & 0xC0) != 0x80) return nothing(i);
        u = (u << 6) | (b[i] & 0x3F);
    }
    int c = cp437_from_unicode(u);
    return c < 0x80 ? nothing(len) : ascii(len, c);
}

} // namespace

DecodedKey decode_key(const uint8_t* b, size_t n, bool final, bool linux_console) {
    if (n == 0) return nothing(0);
    uint8_t c = b[0];
    if (c == esc) return decode_escape(b, n, final, linux_console);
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
    auto held = [kg](int bit) { return (kg >> bit) & 1; };
    uint8_t s = 0;
    if (held(KG_SHIFT) || held(KG_SHIFTR)) s |= shift_right;
    if (held(KG_SHIFTL)) s |= shift_left;
    if (held(KG_CTRL) || held(KG_CTRLL) || held(KG_CTRLR)) s |= shift_ctrl;
    if (held(KG_ALT) || held(KG_ALTGR)) s |= shift_alt;
    return s;
}

std::vector<int> decode_to_getch(const std::string& bytes, bool linux_console) {
    std::vector<int> out;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    while (n > 0) {
        DecodedKey d = decode_key(p, n, true, linux_console);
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
