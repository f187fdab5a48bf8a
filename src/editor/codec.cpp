// Reading and storing one field of an object image, and turning its value
// into the label and value text that the lister shows.
#include "editor/codec.h"

#include <cstdio>
#include <cstring>

#include "device/connect.h"
#include "device/objread.h"
#include "device/panel.h"
#include "editor/list_context.h"
#include "editor/lookup.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/params.h"
#include "shell/window.h"
#include "shell/words.h"

RefNameCache ref_name_cache;

namespace {

constexpr int16_t not_valid = -111;
constexpr int ref_reply_size = 39;
constexpr int reply_type_at = 2;
constexpr int reply_id_at = 3;
constexpr int reply_size_at = 4;
constexpr int16_t name_width = 18;
constexpr int16_t plist_name_width = 13;
constexpr int16_t plist_ids = 100;      // program-list entries per list
constexpr int16_t type_sound_file = 70; // 'F'
constexpr int16_t type_midi_list = 71;  // 'G'
constexpr int16_t channels_bad_above = 999;

// One argument of a display format: a number or a text.
struct FieldArg {
    bool is_text;
    int16_t number;
    const char* text;
};

// Output into a bounded buffer, always ended by a zero.
struct Out {
    char* buf;
    size_t size;
    size_t len;
    void put(const char* s, size_t n) {
        for (size_t i = 0; i < n && len + 1 < size; i++)
            buf[len++] = s[i];
        buf[len] = '\0';
    }
};

// The conversions that take a number (as the 16-bit int they were written for).
bool number_conversion(char c) {
    return c && std::strchr("diouxXc", c);
}

// Formats one directive (flags, width, precision and conversion, no
// length modifier) with its argument.
void convert(Out& out, const char* directive, char conv, const FieldArg& arg) {
    char piece[128];
    if (conv == 's')
        std::snprintf(piece, sizeof piece, directive, arg.text);
    else if (conv == 'd' || conv == 'i')
        std::snprintf(piece, sizeof piece, directive, static_cast<int>(arg.number));
    else if (conv == 'c')
        std::snprintf(piece, sizeof piece, directive, static_cast<unsigned char>(arg.number));
    else
        std::snprintf(piece, sizeof piece, directive, static_cast<unsigned>(uint16_t(arg.number)));
    out.put(piece, std::strlen(piece));
}

// A display format comes from the definition files. Its conversions take the
// arguments in order; one that does not fit its argument (a text where a
// number is due, %n, a '*' width, one too many) is shown as written, so a
// bad format never reads an argument that is not there.
void format_field(char* text, const char* format, const FieldArg* args, int count) {
    Out out{text, field_text_size, 0};
    out.put("", 0);
    int next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out.put(p++, 1);
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out.put(p++, 1);
            continue;
        }
        char directive[16] = "%";
        size_t k = 1;
        bool sound = true;
        while (*p && std::strchr("-+ #0", *p)) {
            if (k < 6) directive[k++] = *p;
            p++;
        }
        for (int part = 0; part < 2; part++) {
            if (part == 1) {
                if (*p != '.') break;
                directive[k++] = *p++;
            }
            int digits = 0;
            while (*p >= '0' && *p <= '9') {
                if (++digits <= 2) directive[k++] = *p;
                p++;
            }
            if (digits > 2) sound = false;
        }
        while (*p && std::strchr("hlLFN", *p))
            p++;
        char conv = *p;
        if (conv) p++;
        bool fits = next < count && (conv == 's' ? args[next].is_text
                                                 : number_conversion(conv) && !args[next].is_text);
        if (sound && fits) {
            directive[k++] = conv;
            directive[k] = '\0';
            convert(out, directive, conv, args[next]);
        } else {
            out.put(start, static_cast<size_t>(p - start));
        }
        if (conv) next++;
    }
}

// A string of the pool, as the formatters show it: at most 19 characters.
void copy_field_string(char* to, const char* from) {
    size_t i = 0;
    for (; i + 1 < field_string_size && from[i]; i++)
        to[i] = from[i];
    to[i] = '\0';
}

void clear_text(char* text) {
    std::memset(text, 0, field_string_size);
}

// Blanks after the label until label and text together are width long.
void fill_label(char* label, const char* text, size_t width) {
    size_t l = std::strlen(label);
    size_t t = std::strlen(text);
    while (l + t < width && l + 1 < field_text_size)
        label[l++] = ' ';
    label[l] = '\0';
}

void show_raw(char* text, int16_t value) {
    std::snprintf(text, field_text_size, "%3d", value);
}

int16_t out_of_range(char* label, char* text, int16_t value) {
    std::strcpy(label, "Out of Range\a");
    show_raw(text, value);
    return -1;
}

// Text colour only, as the console's own text colour call sets it.
void text_colour(int32_t colour) {
    pc::con_textattr((pc::con_attr() & 0x70) | (colour & 0x8F));
}

void popup(int16_t level, const param_rec* table) {
    win_on(level, 30, 20, 80, 25, static_cast<int16_t>(table[par_popup_back].value),
           static_cast<int16_t>(table[par_popup_text].value));
}

void cache_name(const char* name, size_t max) {
    size_t i = 0;
    for (; i < max && i + 1 < ref_name_size && name[i]; i++)
        ref_name_cache.name[i] = name[i];
    ref_name_cache.name[i] = '\0';
}

// The referenced object's name into ref_name_cache, from the memory list
// offline, else from the instrument's directory. -1 the request failed;
// ref_type and ref_id then stay and so does the cache.
int16_t look_up_name(int16_t t, int16_t id, int16_t level, int16_t device_id,
                     const param_rec* table, int16_t* ref_type, int16_t* ref_id,
                     chain_link* memory_root, uint8_t* reply) {
    const char* name = "No Object\a";
    if (t == type_sound_file)
        name = "No Sound File\a";
    else if (t == type_midi_list && id == 0)
        name = "OFF";
    size_t max = ref_name_size;
    popup(level, table);
    if (device_id < 0) {
        const obj_dir* e = find_type_id(memory_root, t, id);
        name = e ? e->name : "** n/a ** ";
        if (e) max = obj_name_size;
    } else {
        if (dir_req(device_id, t, id, reply, ref_reply_size) != 0) {
            win_off(level);
            return -1;
        }
        uint32_t size = uint32_t(reply[reply_size_at]) << 24 |
                        uint32_t(reply[reply_size_at + 1]) << 16 |
                        uint32_t(reply[reply_size_at + 2]) << 8 | reply[reply_size_at + 3];
        if (reply[reply_id_at] == id && size > 0) {
            // The name field holds 16 characters, not always with a zero.
            max = obj_name_size;
            name = reply[reply_type_at] == type_master_table
                       ? "MT"
                       : reinterpret_cast<const char*>(reply + name_at);
            *ref_type = reply[reply_type_at];
            *ref_id = reply[reply_id_at];
        }
    }
    ref_name_cache.type = t;
    ref_name_cache.id = id;
    cache_name(name, max);
    win_off(level);
    return 0;
}

} // namespace

void codec_reset() {
    ref_name_cache.type = 0;
    ref_name_cache.id = -1;
    std::memset(ref_name_cache.name, 0, sizeof ref_name_cache.name);
}

// A field cannot reach below bit 0: a definition file may give a width
// above top + 1, which then takes the bits from the top bit down to bit 0.
static int16_t field_width(int16_t top, int16_t width) {
    return width > top + 1 ? static_cast<int16_t>(top + 1) : width;
}

int16_t get_bits(uint8_t byte, int16_t top, int16_t width) {
    width = field_width(top, width);
    if (width <= 0) return 0;
    int16_t s = static_cast<int16_t>(top + 1 - width);
    return static_cast<int16_t>((byte >> s) & ((1 << width) - 1));
}

int16_t put_bits(uint8_t* p, int16_t top, int16_t width, int16_t value) {
    width = field_width(top, width);
    if (width <= 0) return 0;
    int16_t s = static_cast<int16_t>(top + 1 - width);
    int m = (1 << width) - 1;
    *p = static_cast<uint8_t>((*p & ~(m << s)) | ((value & m) << s));
    return 0;
}

int16_t get_value(int16_t* out, const field_desc* fd, char* label, char* format, const char* STN,
                  const uint8_t* data, int8_t extra) {
    const uint8_t* at = data + extra + fd_offset(fd);
    switch (fd_storage(fd)) {
    case st_signed_byte:
        *out = static_cast<int8_t>(*at);
        break;
    case st_unsigned_byte:
        *out = *at;
        break;
    case st_be_word:
        *out = get_be16(at);
        break;
    case st_bit_field:
        *out = get_bits(*at, fd_top_bit(fd), fd_width(fd));
        break;
    default:
        break;
    }
    if (label) copy_field_string(label, STN + fd_label(fd));
    if (format) copy_field_string(format, STN + fd_format(fd));
    return 0;
}

int16_t put_value(int16_t value, const field_desc* fd, uint8_t* data, int8_t extra) {
    uint8_t* at = data + extra + fd_offset(fd);
    switch (fd_storage(fd)) {
    case st_signed_byte:
    case st_unsigned_byte:
        *at = static_cast<uint8_t>(value);
        break;
    case st_be_word:
        put_be16(at, value);
        break;
    case st_bit_field:
        put_bits(at, fd_top_bit(fd), fd_width(fd), value);
        break;
    default:
        break;
    }
    return 0;
}

int16_t psub_00_00(const field_desc* fd, char* label, char* text, const char* format,
                   int16_t value) {
    if (value > fd_maximum(fd) || value < fd_minimum(fd)) {
        out_of_range(label, text, value);
        if (fd_layout(fd) == lc_channels && value > channels_bad_above) std::strcpy(text, "Bad ");
        return -1;
    }
    clear_text(text);
    FieldArg arg{false, value, nullptr};
    format_field(text, format, &arg, 1);
    fill_label(label, text, value_line_width);
    return 0;
}

int16_t psub_01_00(const field_desc* fd, char* label, char* text, const char* format, int16_t value,
                   const int16_t* entbl, const char* STN, const int16_t*) {
    uint16_t e = fd_kind_extra(fd);
    int16_t count = entbl[e];
    // A table of no strings has no base word to read.
    if (count <= 0) return out_of_range(label, text, value);
    int32_t i = int32_t(value) - entbl[e + 1];
    if (i < 0 || i >= count) return out_of_range(label, text, value);
    char s[field_string_size];
    copy_field_string(s, STN + static_cast<uint16_t>(entbl[e + 2 + i]));
    clear_text(text);
    FieldArg arg{true, 0, s};
    format_field(text, format, &arg, 1);
    if (text[0] == '?') {
        std::strcpy(label, "Not Valid-->");
        show_raw(text, value);
        return not_valid;
    }
    fill_label(label, text, value_line_width);
    return 0;
}

int16_t psub_02_00(const field_desc* fd, char* label, char* text, const char* format, int16_t value,
                   int16_t level, int16_t device_id, const int16_t*, const char*, const int16_t*,
                   const param_rec* table, int16_t* ref_type, int16_t* ref_id,
                   const list_context* ctx, chain_link* memory_root) {
    int16_t t = fd_ref_type(fd);
    int x = pc::con_wherex();
    int y = pc::con_wherey();
    size_t width = t == type_plist ? plist_name_width : name_width;
    // A program-list entry number names its list.
    int16_t id = t == type_plist ? static_cast<int16_t>(value / plist_ids + 1) : value;
    *ref_type = t;
    *ref_id = id;
    // push_button reads the reply as a display text, so it has a display's room.
    uint8_t reply[display_size] = {};
    if (t != ref_name_cache.type || id != ref_name_cache.id) {
        if (look_up_name(t, id, level, device_id, table, ref_type, ref_id, memory_root, reply) !=
            0) {
            std::strcpy(label, "Abort/Error?\a");
            show_raw(text, id);
            return -1;
        }
    }
    char* name = ref_name_cache.name;
    size_t l = std::strlen(label);
    if (std::strlen(name) + l + 1 > width) name[width - 1 > l ? width - 1 - l : 0] = '\0';
    pc::con_gotoxy(x, y);
    clear_text(text);
    FieldArg args[2] = {{true, 0, name}, {false, id, nullptr}};
    format_field(text, format, args, 2);
    if (t == type_plist) {
        size_t n = std::strlen(label);
        std::snprintf(label + n, field_text_size - n, ",ch%02d", ctx->slot);
    }
    fill_label(label, text, std::strchr(name, '\a') ? ref_line_width + 1 : ref_line_width);
    int16_t id_copy = device_id;
    push_button(&id_copy, -btn_n, reinterpret_cast<const char*>(reply));
    push_button(&id_copy, -btn_y, reinterpret_cast<const char*>(reply));
    return 0;
}

void ptsub01() {
    pc::con_gotoxy(10, 8);
    pc::con_puts("Left Zone");
    pc::con_gotoxy(36, 8);
    pc::con_puts("Middle Zone");
    pc::con_gotoxy(62, 8);
    pc::con_puts("Right Zone");
}

void ptsub02() {
    pc::con_gotoxy(10, 4);
    pc::con_puts("Bank A");
    pc::con_gotoxy(35, 4);
    pc::con_puts("Bank B");
    pc::con_gotoxy(60, 4);
    pc::con_puts("Bank C");
    pc::con_gotoxy(1, 3);
    pc::con_puts("B\r\ni\r\nn");
    for (int col : {27, 53}) {
        pc::con_gotoxy(col, 3);
        pc::con_puts("B");
        pc::con_gotoxy(col, 4);
        pc::con_puts("i");
        pc::con_gotoxy(col, 5);
        pc::con_puts("n");
    }
}

void ptsub03(const field_desc* fd, const list_context* ctx) {
    int16_t at = fd_offset(fd);
    const char* word = nullptr;
    if (at >= 24 && at <= 28)
        word = " Left  ";
    else if (at >= 8 && at <= 12)
        word = " Center";
    else if (at >= 16 && at <= 20)
        word = " Right ";
    if (word && ctx->print_file) pc::dos_fputs(word, ctx->print_file);
}

int16_t disp_sub(int16_t h, const list_context* ctx, const char* text, const param_rec* table) {
    int x = pc::con_wherex();
    int y = pc::con_wherey();
    if (ctx->highlight == 0 || h == 0) {
        pc::con_puts(text);
    } else {
        text_colour(table[par_list_select].value);
        pc::con_puts(text);
        text_colour(table[par_list_text].value);
    }
    pc::con_gotoxy(x, y);
    return 0;
}
