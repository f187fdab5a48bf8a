// Building the structure tables from a set's definition files: tavroNN.stn
// (string tables), .ext (number lists) and .ohs (object types and their
// fields). Each file is a stream of white-space separated tokens and is read
// twice: the first pass counts, the tables are allocated to the exact sizes,
// the second pass checks and fills them.
#include <cstdio>
#include <cstring>

#include "editor/table_load.h"
#include "editor/tables.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/error_abort.h"

namespace {

const char msg_no_file[] = "\a\r\nError reading setup file\r\n";

struct TokenReader {
    pc::DosFile* f;
    char tok[stn_token + 1];
    int32_t len; // the whole token's length; only stn_token characters are kept
};

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next token; false at the end of the file.
bool next_token(TokenReader& r) {
    int c;
    do
        c = pc::dos_fgetc(r.f);
    while (c != EOF && is_blank(c));
    if (c == EOF) return false;
    r.len = 0;
    while (c != EOF && !is_blank(c)) {
        if (r.len < stn_token) r.tok[r.len] = static_cast<char>(c);
        r.len++;
        c = pc::dos_fgetc(r.f);
    }
    r.tok[r.len < stn_token ? r.len : stn_token] = 0;
    return true;
}

// A token that is a decimal number with an optional sign, taken as a signed
// 16-bit value.
bool next_number(TokenReader& r, int16_t* v) {
    if (!next_token(r) || r.len > stn_token) return false;
    const char* p = r.tok;
    bool minus = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (*p == 0) return false;
    uint16_t n = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        n = static_cast<uint16_t>(n * 10 + (*p - '0'));
    }
    *v = static_cast<int16_t>(minus ? -n : n);
    return true;
}

// Numbers in a row, each followed by its comment word where a line ends.
bool next_numbers(TokenReader& r, int16_t* v, int count) {
    for (int i = 0; i < count; i++) {
        if (!next_number(r, &v[i])) return false;
    }
    return true;
}

// A comment word ends most lines; at the end of the file it may be missing.
void skip_comment(TokenReader& r) {
    next_token(r);
}

// A string token of 1 to stn_token characters.
bool next_string(TokenReader& r) {
    return next_token(r) && r.len <= stn_token;
}

bool rewind(TokenReader& r) {
    return pc::dos_fseek(r.f, 0, SEEK_SET) == 0;
}

// A table that the cache could not size in its signed 16-bit fields.
bool too_large(const char* what, int32_t bytes) {
    if (bytes < table_limit) return false;
    pc::con_printf("\r\nTable too large -%s=%ld\r\n", what, static_cast<long>(bytes));
    return true;
}

int16_t* near_words(int32_t words, const char* what) {
    auto* p = static_cast<int16_t*>(log_malloc(static_cast<uint16_t>(words * 2)));
    if (!p) show_no_memory(false, what, words * 2);
    return p;
}

// ---- .stn: N tables; each its number, count and base, then its strings.

struct StnCount {
    int16_t tables;
    int32_t words;
    int32_t bytes;
};

int16_t stn_count(TokenReader& r, StnCount& c) {
    if (!next_number(r, &c.tables)) return 1;
    if (c.tables < 2) {
        pc::con_printf("\r\nString tables = %d, 2 needed\r\n", c.tables);
        return 11;
    }
    skip_comment(r);
    c.words = 0;
    c.bytes = 0;
    for (int16_t t = 1; t <= c.tables; t++) {
        int16_t number, count;
        bool ok = next_number(r, &number);
        skip_comment(r);
        if (!ok || !next_number(r, &count) || count < 0) {
            pc::con_printf("\r\nTable # = %d\r\n", t);
            return 2;
        }
        skip_comment(r);
        next_token(r); // the base is checked by the second pass
        skip_comment(r);
        c.words += count + 2;
        for (int16_t i = 0; i < count; i++) {
            int16_t index;
            if (!next_number(r, &index) || !next_string(r)) {
                pc::con_printf("\r\nTable # = %d, entry number %d\r\n", t, i);
                return 3;
            }
            c.bytes += r.len + 1;
            skip_comment(r);
        }
    }
    if (too_large("tblidx", (c.tables + 1) * 2) || too_large("entbl", (c.words + 1) * 2) ||
        too_large("Stngs", c.bytes + 1))
        return 10;
    return 0;
}

int16_t stn_allocate(const StnCount& c) {
    StructTables& t = struct_tables;
    if (!(t.tblidx = near_words(c.tables + 1, "tblidx"))) return 4;
    t.tblidx_words = static_cast<uint16_t>(c.tables + 1);
    if (!(t.entbl = near_words(c.words + 1, "entbl"))) return 5;
    t.entbl_words = static_cast<uint16_t>(c.words + 1);
    uint16_t size = static_cast<uint16_t>(c.bytes + 1);
    t.STN = static_cast<char*>(table_alloc(size, "STN", &t.stn_far));
    if (!t.STN) {
        show_no_memory(t.stn_far, "Stngs", size);
        return 6;
    }
    t.stn_bytes = size;
    return 0;
}

// The second pass checks again what it relies on: the file is read anew.
int16_t stn_fill(TokenReader& r) {
    StructTables& t = struct_tables;
    int16_t tables;
    if (!next_number(r, &tables) || tables != t.tblidx_words - 1) return 7;
    skip_comment(r);
    t.tblidx[0] = 0;
    t.entbl[0] = 0;
    t.STN[0] = 0;
    int32_t pos = 1, off = 1;
    for (int16_t n = 1; n <= tables; n++) {
        int16_t line[3];
        for (int16_t& v : line) {
            if (!next_number(r, &v)) return 8;
            skip_comment(r);
        }
        if (line[0] != n) return 9;
        int16_t count = line[1];
        if (count < 0 || pos + 2 + count > t.entbl_words) return 8;
        t.tblidx[n] = static_cast<int16_t>(pos);
        t.entbl[pos++] = count;
        t.entbl[pos++] = line[2];
        for (int16_t i = 0; i < count; i++) {
            int16_t index;
            if (!next_number(r, &index) || !next_string(r)) return 12;
            if (index != i) return 13;
            if (off + r.len + 1 > t.stn_bytes) return 12;
            std::memcpy(t.STN + off, r.tok, static_cast<size_t>(r.len) + 1);
            t.entbl[pos++] = static_cast<int16_t>(off);
            off += r.len + 1;
            skip_comment(r);
        }
    }
    return 0;
}

int16_t read_stn(TokenReader& r) {
    StnCount c;
    int16_t e = stn_count(r, c);
    if (e == 0) e = stn_allocate(c);
    if (e == 0) e = rewind(r) ? stn_fill(r) : 7;
    return e;
}

// Shown with blanks: the files write '_' for them.
void blanks_for_underscores() {
    StructTables& t = struct_tables;
    for (uint16_t i = 0; i < t.stn_bytes; i++) {
        if (t.STN[i] == '_') t.STN[i] = ' ';
    }
}

// ---- .ext: N lists; each its number and count, then its values.

struct ExtCount {
    int16_t lists;
    int32_t words;
};

int16_t ext_count(TokenReader& r, ExtCount& c) {
    if (!next_number(r, &c.lists) || c.lists < 0) return 17;
    skip_comment(r);
    c.words = 0;
    for (int16_t t = 1; t <= c.lists; t++) {
        int16_t number, count;
        bool ok = next_number(r, &number);
        skip_comment(r);
        if (!ok || !next_number(r, &count) || count < 0) return 18;
        skip_comment(r);
        c.words += count + 1;
        for (int16_t i = 0; i < count; i++) {
            if (!next_token(r)) return 19;
            skip_comment(r);
        }
    }
    if (too_large("entblidx", (c.lists + 1) * 2) || too_large("extbl", (c.words + 1) * 2))
        return 25;
    return 0;
}

int16_t ext_allocate(const ExtCount& c) {
    StructTables& t = struct_tables;
    if (!(t.entblidx = near_words(c.lists + 1, "entblidx"))) return 20;
    t.entblidx_words = static_cast<uint16_t>(c.lists + 1);
    if (!(t.extbl = near_words(c.words + 1, "extbl"))) return 21;
    t.extbl_words = static_cast<uint16_t>(c.words + 1);
    return 0;
}

int16_t ext_fill(TokenReader& r) {
    StructTables& t = struct_tables;
    int16_t lists;
    if (!next_number(r, &lists) || lists != t.entblidx_words - 1) return 22;
    skip_comment(r);
    t.entblidx[0] = 0;
    t.extbl[0] = 0;
    int32_t pos = 1;
    for (int16_t n = 1; n <= lists; n++) {
        int16_t line[2];
        for (int16_t& v : line) {
            if (!next_number(r, &v)) return 23;
            skip_comment(r);
        }
        if (line[0] != n) return 24;
        int16_t count = line[1];
        if (count < 0 || pos + 1 + count > t.extbl_words) return 23;
        t.entblidx[n] = static_cast<int16_t>(pos);
        t.extbl[pos++] = count;
        for (int16_t i = 0; i < count; i++) {
            if (!next_number(r, &t.extbl[pos++])) return 26;
            skip_comment(r);
        }
    }
    return 0;
}

int16_t read_ext(TokenReader& r) {
    ExtCount c;
    int16_t e = ext_count(r, c);
    if (e == 0) e = ext_allocate(c);
    if (e == 0) e = rewind(r) ? ext_fill(r) : 22;
    return e;
}

// ---- .ohs: N type records; each nine values on four lines, five comment
// lines, then its field entries of two lines of eight numbers.

constexpr int record_words = 13; // the rest of a record's lines 3 to 9 in pass 1
constexpr int entry_tokens = 16;
constexpr int comment_lines = 5;

struct OhsCount {
    int16_t records;
    int32_t fields;
};

int16_t skip_tokens(TokenReader& r, int32_t n) {
    for (int32_t i = 0; i < n; i++) {
        if (!next_token(r)) return 30;
    }
    return 0;
}

int16_t ohs_count(TokenReader& r, OhsCount& c) {
    if (!next_number(r, &c.records) || c.records < 0) return 28;
    skip_comment(r);
    c.fields = 0;
    for (int16_t n = 1; n <= c.records; n++) {
        int16_t number, letter, fields;
        if (!next_number(r, &number) || !next_number(r, &letter)) return 29;
        skip_comment(r);
        if (!next_number(r, &fields)) return 29;
        next_token(r); // the name offset is checked by the second pass
        skip_comment(r);
        // A negative count adds no rows; the second pass then runs out of them.
        int32_t entries = fields > 0 ? fields : 0;
        if (int16_t e = skip_tokens(r, record_words + entries * entry_tokens)) return e;
        c.fields += entries;
    }
    if (too_large("ohsidx", (c.records + 1) * type_desc_size) ||
        too_large("OHS", (c.fields + 1) * field_desc_size))
        return 31;
    return 0;
}

int16_t ohs_allocate(const OhsCount& c) {
    StructTables& t = struct_tables;
    uint16_t index_size = static_cast<uint16_t>((c.records + 1) * type_desc_size);
    t.ohsidx = static_cast<type_desc*>(log_malloc(index_size));
    if (!t.ohsidx) {
        show_no_memory(false, "ohsidx", index_size);
        return 32;
    }
    std::memset(t.ohsidx, 0, index_size);
    t.ohsidx_rows = static_cast<uint16_t>(c.records + 1);
    uint16_t size = static_cast<uint16_t>((c.fields + 1) * field_desc_size);
    t.OHS = static_cast<field_desc*>(table_alloc(size, "OHS", &t.ohs_far));
    if (!t.OHS) {
        show_no_memory(t.ohs_far, "OHS", size);
        return 33;
    }
    std::memset(t.OHS, 0, size);
    t.ohs_rows = static_cast<uint16_t>(c.fields + 1);
    return 0;
}

// The STN offset that a string index of table 1 or 2 names, or -1 when its
// entbl position lies outside 3 to the last position, or the word found
// there is no offset inside the pool.
int32_t string_at(int16_t table, int16_t index) {
    const StructTables& t = struct_tables;
    int32_t pos = int32_t(t.tblidx[table]) + index + 2;
    if (pos < 3 || pos >= t.entbl_words) return -1;
    uint16_t off = static_cast<uint16_t>(t.entbl[pos]);
    return off < t.stn_bytes ? off : -1;
}

// A record's nine values T1..T9 (1-based as the files write them): type
// letter; field count, name offset; left, top, variant; right, bottom, name.
struct Record {
    int16_t t[10];
};

int16_t read_record(TokenReader& r, Record& d) {
    static const int line_ends[] = {1, 3, 6, 9};
    int at = 1;
    for (int end : line_ends) {
        if (!next_numbers(r, &d.t[at], end - at + 1)) return 37;
        skip_comment(r);
        at = end + 1;
    }
    for (int i = 0; i < comment_lines; i++)
        skip_comment(r);
    return 0;
}

void fill_type(type_desc* row, const Record& d, uint16_t first, uint16_t name) {
    const int16_t* t = d.t;
    row->b[0] = static_cast<uint8_t>(t[1]);
    set_row_word(row->b, 1, first);
    row->b[3] = static_cast<uint8_t>(t[2]);
    set_row_word(row->b, 4,
                 static_cast<uint16_t>((t[4] & 0x7F) | (t[5] & 0x1F) << 7 | (t[6] & 0x0F) << 12));
    set_row_word(row->b, 6, static_cast<uint16_t>((t[7] & 0x7F) | (t[8] & 0x1F) << 7));
    set_row_word(row->b, 8, name);
    row->b[10] = static_cast<uint8_t>(t[3]);
}

// A field entry's sixteen numbers: A1..A8, then B1..B8.
struct Entry {
    int16_t a[9];
    int16_t b[9]; // 1-based as the entries are written
};

constexpr int16_t max_stride_ok = 127; // a channel's extra offset is a signed byte

// Checks 41 to 47 on the first line.
int16_t check_first_line(const Entry& e, int32_t* label) {
    if (e.a[1] > 2047) return 41;
    if ((*label = string_at(label_table, e.a[2])) < 0) return 42;
    if (e.a[3] > 1023) return 43;
    if (e.a[4] > 7) return 44;
    if (e.a[5] > 7) return 45;
    if (e.a[6] > 7) return 46;
    if (e.a[7] > 7) return 47;
    return 0;
}

bool outside(int16_t v, int16_t lo, int16_t hi) {
    return v < lo || v > hi;
}

// Checks 49 to 61 on the second line and the arguments of the kind.
int16_t check_second_line(const Entry& e, int32_t* format) {
    const StructTables& t = struct_tables;
    if ((*format = string_at(format_table, e.b[3])) < 0) return 49;
    if (e.b[4] > 15) return 50;
    if (e.b[5] > 15) return 51;
    if (e.b[5] == lc_channels && e.b[4] * 15 > max_stride_ok) {
        pc::con_printf("\r\nStride %d too wide for 16 channels\r\n", e.b[4]);
        return 50;
    }
    if (e.b[6] > 127) return 52;
    if (e.b[7] > 31) return 53;
    if (e.b[8] > 63) return 54;
    int16_t kind = e.a[7], a8 = e.a[8], b1 = e.b[1];
    int16_t tables = static_cast<int16_t>(t.tblidx_words - 1);
    int16_t lists = static_cast<int16_t>(t.entblidx_words - 1);
    if ((kind == fk_enumerated || kind == fk_ref_with_table) && outside(a8, 0, tables)) return 55;
    if (kind == fk_enumerated && outside(b1, 0, lists)) return 56;
    if (kind == fk_number && outside(a8, -4095, 4095)) return 57;
    if (kind == fk_number && outside(b1, -4095, 4095)) return 58;
    if (kind == fk_object_ref && a8 > 255) return 59;
    if (kind == fk_object_ref && e.b[2] > 255) return 60;
    if (kind == fk_ref_with_table && b1 > 255) return 61;
    return 0;
}

void fill_field(field_desc* f, const Entry& e, uint16_t label, uint16_t format) {
    const StructTables& t = struct_tables;
    const int16_t* a = e.a;
    const int16_t* b = e.b;
    set_row_word(f->b, 0, static_cast<uint16_t>((a[1] & 0x7FF) | (b[7] & 0x1F) << 11));
    set_row_word(f->b, 2,
                 static_cast<uint16_t>((b[6] & 0x7F) | (b[8] & 0x3F) << 7 | (a[4] & 7) << 13));
    set_row_word(f->b, 4,
                 static_cast<uint16_t>((a[5] & 7) | (a[6] & 7) << 3 | (a[3] & 0x3FF) << 6));
    f->b[6] = static_cast<uint8_t>((b[5] & 0x0F) | (b[4] & 0x0F) << 4);
    set_row_word(f->b, 8, format);
    set_row_word(f->b, 10, label);
    uint16_t value = 0, extra = 0;
    switch (a[7]) {
    case fk_number:
        value = static_cast<uint16_t>(a[8]);
        extra = static_cast<uint16_t>(b[1] & 0x1FFF);
        break;
    case fk_enumerated:
        value = static_cast<uint16_t>(t.entblidx[b[1]]);
        extra = static_cast<uint16_t>(t.tblidx[a[8]]);
        break;
    case fk_object_ref:
        value = static_cast<uint16_t>(b[1]);
        extra = static_cast<uint16_t>((a[8] & 0xFF) | (b[2] & 0xFF) << 8);
        break;
    case fk_ref_with_table:
        value = static_cast<uint16_t>(b[1]);
        extra = static_cast<uint16_t>(t.tblidx[a[8]]);
        break;
    default:
        break;
    }
    set_row_word(f->b, 12, static_cast<uint16_t>((a[7] & 7) | (value & 0x1FFF) << 3));
    set_row_word(f->b, 14, extra);
}

int16_t read_entry(TokenReader& r, int32_t row) {
    StructTables& t = struct_tables;
    Entry e{};
    int32_t label, format;
    if (!next_numbers(r, &e.a[1], 8)) return 39;
    if (row >= t.ohs_rows) return 40;
    if (int16_t err = check_first_line(e, &label)) return err;
    if (!next_numbers(r, &e.b[1], 8)) return 48;
    if (int16_t err = check_second_line(e, &format)) return err;
    fill_field(&t.OHS[row], e, static_cast<uint16_t>(label), static_cast<uint16_t>(format));
    return 0;
}

int16_t ohs_fill(TokenReader& r) {
    StructTables& t = struct_tables;
    int16_t records;
    if (!next_number(r, &records) || records != t.ohsidx_rows - 1) return 34;
    skip_comment(r);
    set_row_word(t.ohsidx[0].b, 1, static_cast<uint16_t>(records));
    set_row_word(t.OHS[0].b, 0, 1 | 1 << 11); // parameter 1, row 1
    set_row_word(t.OHS[0].b, 2, 1);           // column 1
    int32_t row = 1;
    for (int16_t n = 1; n <= records; n++) {
        int16_t number;
        if (!next_number(r, &number)) return 35;
        if (number != n) return 36;
        Record d;
        if (int16_t e = read_record(r, d)) return e;
        int32_t name = string_at(label_table, d.t[9]);
        if (name < 0) return 381;
        fill_type(&t.ohsidx[n], d, static_cast<uint16_t>(row), static_cast<uint16_t>(name));
        int16_t fields = d.t[2] & 0xFF;
        for (int16_t k = 0; k < fields; k++) {
            if (int16_t e = read_entry(r, row)) return e;
            row++;
        }
    }
    return 0;
}

int16_t read_ohs(TokenReader& r) {
    OhsCount c;
    int16_t e = ohs_count(r, c);
    if (e == 0) e = ohs_allocate(c);
    if (e == 0) e = rewind(r) ? ohs_fill(r) : 34;
    return e;
}

struct DefFile {
    const char* ext;
    int16_t (*read)(TokenReader&);
    bool close_fatal; // the .stn and .ext files must close
};

const DefFile def_files[] = {
    {"stn", read_stn, true}, {"ext", read_ext, true}, {"ohs", read_ohs, false}};

void free_build_index(int16_t*& p, uint16_t& words) {
    if (p) log_free(p);
    p = nullptr;
    words = 0;
}

} // namespace

int16_t build_tables(int16_t set) {
    for (const DefFile& d : def_files) {
        char name[struct_name_size];
        struct_file_name(name, set, d.ext);
        TokenReader r{};
        r.f = open_table_file(name, "r");
        if (!r.f) error_abort(msg_no_file, name);
        int16_t e = d.read(r);
        if (e != 0) {
            pc::dos_fclose(r.f);
            show_load_error(e, name);
            return e;
        }
        if (pc::dos_fclose(r.f) != 0 && d.close_fatal) error_abort("Error closing file", " ");
        if (d.read == read_stn) blanks_for_underscores();
    }
    StructTables& t = struct_tables;
    free_build_index(t.tblidx, t.tblidx_words);
    free_build_index(t.entblidx, t.entblidx_words);
    return 0;
}
