// Keyboard input routines. Keys come without echo; these routines echo what
// they keep and erase with "\b \b".
#include "shell/input.h"

#include <cctype>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/keys.h"

namespace {

bool is_printable(int c) {
    return c >= 0x20 && c <= 0x7E;
}
bool is_strict(int c) {
    return c >= 0x21 && c <= 0x7E && c != '.';
}

void erase_one() {
    pc::con_puts("\b \b");
}

// Retry and Esc results of the number routines.
int16_t number_end(int16_t* result, int16_t code, const char* msg) {
    *result = 0;
    if (msg != nullptr) pc::con_puts(msg);
    pc::key_flush();
    return code;
}

bool any_key(int) {
    return true;
}

// The line editor of both text routines: a key that accept refuses, and any
// key once max characters are held, is ignored. Enter as the very first key
// echoes nothing; Esc empties the text unless esc_keeps.
int16_t read_text(char* buffer, int max, bool (*accept)(int), bool esc_keeps) {
    int len = 0;
    bool started = false;
    buffer[0] = '\0';
    for (;;) {
        bool ext;
        int k = read_key_code(&ext);
        // Extended keys have no meaning in text; they are dropped whole.
        if (ext) continue;
        if (k == key_esc) {
            if (!esc_keeps) buffer[0] = '\0';
            return -1;
        }
        if (k == key_enter) {
            if (started) pc::con_puts("\r\n");
            return static_cast<int16_t>(len);
        }
        if (k == key_backspace) {
            if (len > 0) {
                buffer[--len] = '\0';
                erase_one();
            }
            continue;
        }
        if (!accept(k) || len >= max) continue;
        buffer[len++] = static_cast<char>(k);
        buffer[len] = '\0';
        pc::con_putch(k);
        started = true;
    }
}

} // namespace

int16_t get_ascii(char* buffer, int16_t n) {
    if (n > 0) return read_text(buffer, n, is_strict, false);
    return read_text(buffer, -static_cast<int>(n), any_key, false);
}

int16_t wget_string(char* buffer, int16_t n) {
    if (n < 1) {
        if (n == 0) buffer[0] = '\0';
        return -2;
    }
    return read_text(buffer, n, is_printable, true);
}

namespace {

// The keys before the first digit: the sign, Enter and Esc, others ignored.
// 0 with the digit's value, or the call's result after Enter or Esc.
int16_t first_digit(int16_t* result, bool* negative, long* value) {
    for (;;) {
        bool ext;
        int k = read_key_code(&ext);
        if (ext) continue;
        if (k == key_enter) return number_end(result, -1, "\r\n\aEnter Value or [ESC] => ");
        if (k == key_esc) return number_end(result, -2, nullptr);
        if (k == '-' && !*negative) {
            *negative = true;
            pc::con_putch('-');
            continue;
        }
        if (!std::isdigit(k)) continue;
        *value = k - '0';
        pc::con_putch(k);
        return 0;
    }
}

} // namespace

// Erasing every digit makes the entry empty again: the next key counts as a
// first key, so that Enter then asks again rather than giving 0.
int16_t int_in(int16_t* result) {
    bool negative = false;
    int digits = 0;
    long value = 0;
    while (digits <= 6) {
        if (digits == 0) {
            int16_t r = first_digit(result, &negative, &value);
            if (r != 0) return r;
            digits = 1;
        }
        bool ext;
        int k = read_key_code(&ext); // an extended key counts by its scan code
        if (k == key_esc) return number_end(result, -2, nullptr);
        if (k == key_backspace) {
            digits--;
            value /= 10;
            erase_one();
            continue;
        }
        if (k < '0' || k > '9') break;
        value = value * 10 + (k - '0');
        digits++;
        pc::con_putch(k);
    }
    if (digits >= 6 || value > 32766)
        return number_end(result, -1, "\r\n\aOUT OF RANGE +- 32766\r\nREENTER => ");
    *result = static_cast<int16_t>(negative ? -value : value);
    pc::key_flush();
    return 0;
}

namespace {

struct TypeName {
    char letters[3];
    int16_t type; // 0: the program list of the instrument's setup version
};

constexpr TypeName typed_types[] = {{"PL", 0},  {"MT", 66}, {"IT", 75}, {"VM", 77}, {"PR", 80},
                                    {"PM", 78}, {"SG", 91}, {"PS", 92}, {"BM", 95}};

int16_t program_list_type(const uint8_t* device_info) {
    int setup = (device_info != nullptr) ? static_cast<int8_t>(device_info[6]) : 5;
    return setup < 5 ? 71 : 94;
}

} // namespace

int16_t ty_int_in(int16_t* result, const uint8_t* device_info) {
    bool ext;
    int k = key_upper(read_key_code(&ext));
    if (k < 'A' || k > 'Z') {
        // Not a letter: the type is typed as a number.
        pc::key_ungetch(k);
        return int_in(result);
    }
    char letters[3] = {static_cast<char>(k), 0, 0};
    int held = 1;
    pc::con_putch(k);
    while (held < 3) {
        k = key_upper(read_key_code(&ext));
        if (k == key_esc) return number_end(result, -2, nullptr);
        if (k == key_backspace) {
            if (held > 0) {
                held--;
                erase_one();
            }
            continue;
        }
        if (k < 'A' || k > 'Z') break;
        letters[held++] = static_cast<char>(k);
        pc::con_putch(k);
    }
    *result = 0;
    if (held != 2) {
        pc::con_puts("\r\n\aType? (PR,80,IT,75 etc.) => ");
        return -1;
    }
    for (const TypeName& t : typed_types) {
        if (t.letters[0] == letters[0] && t.letters[1] == letters[1]) {
            *result = t.type != 0 ? t.type : program_list_type(device_info);
            return 0;
        }
    }
    pc::con_puts("\r\n\aIllegal Type, Again? => ");
    return -1;
}
