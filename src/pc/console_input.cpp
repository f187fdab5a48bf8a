// The console's echoed number input ("%x", "%D", "%f" reads): keys are read
// without echo and echoed when they belong to the number, Backspace takes the
// last one back, and the key that ends the number is pushed back unechoed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

constexpr int key_backspace = 8;
constexpr size_t max_number_chars = 40;

enum class NumberKind { hex, decimal, real };

bool hex_digit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether c may follow the text typed so far.
bool accepts(NumberKind kind, const std::string& s, int c) {
    bool at_start = s.empty();
    if ((c == '-' || c == '+') && at_start) return true;
    if (kind == NumberKind::hex) return hex_digit(c);
    if (c >= '0' && c <= '9') return true;
    if (kind != NumberKind::real) return false;
    bool has_e = s.find_first_of("eE") != std::string::npos;
    if (c == '.') return s.find('.') == std::string::npos && !has_e;
    bool has_digit = s.find_first_of("0123456789") != std::string::npos;
    if (c == 'e' || c == 'E') return has_digit && !has_e;
    if (c == '-' || c == '+') return !s.empty() && (s.back() == 'e' || s.back() == 'E');
    return false;
}

// Reads the number's keys; the key that ends it is pushed back.
std::string read_number(NumberKind kind) {
    std::string s;
    for (;;) {
        int c = key_getch();
        if (c == ' ' && s.empty()) continue; // leading blanks are skipped
        if (c == key_backspace) {
            if (!s.empty()) {
                s.pop_back();
                con_puts("\b \b");
            }
            continue;
        }
        if (c != 0 && s.size() < max_number_chars && accepts(kind, s, c)) {
            s += static_cast<char>(c);
            con_putch(c);
            continue;
        }
        key_ungetch(c);
        return s;
    }
}

bool has_digits(NumberKind kind, const std::string& s) {
    for (char c : s)
        if (kind == NumberKind::hex ? hex_digit(c) : (c >= '0' && c <= '9')) return true;
    return false;
}

// Digits accumulate with 32-bit wrap-around, as the PC's scanf does.
uint32_t accumulate(const std::string& s, uint32_t base, bool* negative) {
    uint32_t v = 0;
    *negative = false;
    for (char c : s) {
        if (c == '-') {
            *negative = true;
            continue;
        }
        if (c == '+') continue;
        uint32_t d = (c >= '0' && c <= '9') ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * base + d;
    }
    return v;
}

} // namespace

int con_scan_hex(unsigned* value) {
    std::string s = read_number(NumberKind::hex);
    if (!has_digits(NumberKind::hex, s)) return 0;
    bool neg;
    uint32_t v = accumulate(s, 16, &neg);
    *value = neg ? 0u - v : v;
    return 1;
}

int con_scan_long(long* value) {
    std::string s = read_number(NumberKind::decimal);
    if (!has_digits(NumberKind::decimal, s)) return 0;
    bool neg;
    uint32_t v = accumulate(s, 10, &neg);
    *value = static_cast<int32_t>(neg ? 0u - v : v);
    return 1;
}

int con_scan_wide(int64_t* value) {
    std::string s = read_number(NumberKind::decimal);
    if (!has_digits(NumberKind::decimal, s)) return 0;
    *value = std::strtoll(s.c_str(), nullptr, 10); // saturates past 64 bits
    return 1;
}

int con_scan_hex_wide(int64_t* value) {
    std::string s = read_number(NumberKind::hex);
    if (!has_digits(NumberKind::hex, s)) return 0;
    *value = std::strtoll(s.c_str(), nullptr, 16); // saturates past 64 bits
    return 1;
}

int con_scan_double(double* value) {
    std::string s = read_number(NumberKind::real);
    if (!has_digits(NumberKind::real, s)) return 0;
    *value = std::strtod(s.c_str(), nullptr);
    return 1;
}

} // namespace pc
