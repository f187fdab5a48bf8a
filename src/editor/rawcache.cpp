// The cache file of the structure tables: written after a build, read by the
// ordinary loads. Every image is read or written in one call; the field
// table and a far pool pass through a near block of their size, released at
// once.
#include "editor/rawcache.h"

#include <cstdio>
#include <cstring>

#include "editor/table_load.h"
#include "editor/tables.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/keys.h"
#include "shell/error_abort.h"
#include "shell/msgtime.h"

namespace {

constexpr int header_fields = 5;
constexpr int header_widths[header_fields] = {6, 6, 5, 5, 5};
constexpr int16_t not_written_wait = 1000;

struct CacheSizes {
    int32_t ohs, stn, entbl, extbl, ohsidx;
};

// ---- writing

// Words as little-endian bytes, through a small buffer.
bool write_words(pc::DosFile* f, const int16_t* w, uint16_t n) {
    uint8_t buf[256];
    uint16_t i = 0;
    while (i < n) {
        size_t k = 0;
        for (; k + 1 < sizeof buf && i < n; i++, k += 2) {
            buf[k] = static_cast<uint8_t>(w[i]);
            buf[k + 1] = static_cast<uint8_t>(static_cast<uint16_t>(w[i]) >> 8);
        }
        if (pc::dos_fwrite(buf, 1, k, f) != k) return false;
    }
    return true;
}

bool write_bytes(pc::DosFile* f, const void* p, size_t n) {
    return pc::dos_fwrite(p, 1, n, f) == n;
}

// A near copy of a table, written from there: 0, or err without memory.
int16_t write_copy(pc::DosFile* f, const void* table, uint16_t size, const char* what, int16_t err,
                   bool* ok) {
    void* copy = log_malloc(size);
    if (!copy) {
        show_no_memory(false, what, size);
        return err;
    }
    std::memcpy(copy, table, size);
    *ok = write_bytes(f, copy, size) && *ok;
    log_free(copy);
    return 0;
}

} // namespace

int16_t write_raw_cache(const char* name) {
    const StructTables& t = struct_tables;
    clear_error();
    pc::DosFile* f = pc::dos_fcreate_replace(name, false);
    if (print_error() == -2) {
        if (f) pc::dos_fdiscard(f);
        error_abort("\a\r\nDrive problem file\r\n", name);
    }
    if (!f) error_abort("\a\r\nError reading setup file\r\n", name);
    clear_error();
    uint16_t ohs_bytes = static_cast<uint16_t>(t.ohs_rows * field_desc_size);
    uint16_t ohsidx_bytes = static_cast<uint16_t>(t.ohsidx_rows * type_desc_size);
    char header[48]; // 27 characters: every table is below 32768 bytes
    std::snprintf(header, sizeof header, "%6d%6d%5d%5d%5d", ohs_bytes, t.stn_bytes,
                  t.entbl_words * 2, t.extbl_words * 2, ohsidx_bytes);
    bool ok = write_bytes(f, header, std::strlen(header));
    int16_t e = write_copy(f, t.OHS, ohs_bytes, "tptohs", 62, &ok);
    if (e == 0 && t.stn_far) e = write_copy(f, t.STN, t.stn_bytes, "tptstn", 63, &ok);
    if (e != 0) {
        pc::dos_fdiscard(f);
        show_load_error(e, name);
        return e;
    }
    if (!t.stn_far) ok = write_bytes(f, t.STN, t.stn_bytes) && ok;
    ok = write_words(f, t.entbl, t.entbl_words) && ok;
    ok = write_words(f, t.extbl, t.extbl_words) && ok;
    ok = write_bytes(f, t.ohsidx, ohsidx_bytes) && ok;
    // The tables stay loaded; the old cache stays whole and the operator knows.
    if (!ok) {
        pc::dos_fdiscard(f);
    } else if (pc::dos_fcommit(f) == 0) {
        return 0;
    }
    pc::con_printf("\a%s not written\r\n", name);
    cdelay(not_written_wait);
    return 0;
}

namespace {

// ---- reading

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One "%<width>d" of the header: blanks skipped, then a sign and digits, at
// most width characters; the character that ends it stays unread.
bool scan_field(pc::DosFile* f, int width, int32_t* v) {
    int c;
    do
        c = pc::dos_fgetc(f);
    while (c != EOF && is_space(c));
    int used = 0;
    bool minus = false;
    if (c == '-' || c == '+') {
        minus = c == '-';
        used++;
        c = used < width ? pc::dos_fgetc(f) : EOF;
    }
    int digits = 0;
    int32_t n = 0;
    while (c >= '0' && c <= '9' && used < width) {
        n = n * 10 + (c - '0');
        digits++;
        used++;
        c = used < width ? pc::dos_fgetc(f) : EOF;
    }
    if (c != EOF && used < width) pc::dos_fseek(f, -1, SEEK_CUR);
    *v = minus ? -n : n;
    return digits > 0;
}

int scan_header(pc::DosFile* f, CacheSizes& s) {
    int32_t* v[header_fields] = {&s.ohs, &s.stn, &s.entbl, &s.extbl, &s.ohsidx};
    int count = 0;
    while (count < header_fields && scan_field(f, header_widths[count], v[count]))
        count++;
    return count;
}

bool image_size(int32_t size, int32_t least, int32_t unit) {
    return size >= least && size < table_limit && size % unit == 0;
}

// Sizes that no build writes would make tables that their readers misread.
bool sizes_fit(const CacheSizes& s) {
    return image_size(s.ohs, field_desc_size, field_desc_size) && image_size(s.stn, 1, 1) &&
           image_size(s.entbl, 2, 2) && image_size(s.extbl, 2, 2) &&
           image_size(s.ohsidx, type_desc_size, type_desc_size);
}

// Reads size bytes; false when the file ended first (got tells how many).
bool read_image(pc::DosFile* f, void* p, uint16_t size, size_t* got) {
    *got = pc::dos_fread(p, 1, size, f);
    return *got == size;
}

// A far or near table by the heap rule, read through a near block when far.
// Errors: no_far / no_near for the table, no_temp for the block, cut for a
// short far image and cut_near for a short near one.
struct HeapImage {
    const char* table; // "OHS" or "STN" for the near-heap warning
    const char* what;  // its name in the memory messages
    const char* temp;  // the temporary block's
    int16_t no_far, no_near, no_temp, cut, cut_near;
    bool always_through_temp;
};

const HeapImage ohs_image = {"OHS", "OHS", "tptOHS", 133, 134, 162, 200, 200, true};
const HeapImage stn_image = {"STN", "Stngs", "tptSTN", 106, 107, 163, 201, 202, false};

// The OHS image's cut is told with the count read and its size, and a key.
void show_cut_ohs(size_t got, uint16_t size) {
    pc::con_printf(" slad = %d\r\n", static_cast<int>(got));
    pc::con_printf(" len_ohs = %d\r\n", size);
    wait_key();
}

int16_t read_heap_image(pc::DosFile* f, const HeapImage& h, uint16_t size, void** table,
                        bool* far) {
    *table = table_alloc(size, h.table, far);
    if (!*table) {
        show_no_memory(*far, h.what, size);
        return *far ? h.no_far : h.no_near;
    }
    size_t got;
    if (!*far && !h.always_through_temp) return read_image(f, *table, size, &got) ? 0 : h.cut_near;
    void* temp = log_malloc(size);
    if (!temp) {
        show_no_memory(false, h.temp, size);
        return h.no_temp;
    }
    bool whole = read_image(f, temp, size, &got);
    if (whole) std::memcpy(*table, temp, size);
    log_free(temp);
    if (whole) return 0;
    if (&h == &ohs_image) show_cut_ohs(got, size);
    return h.cut;
}

int16_t* read_words(pc::DosFile* f, int32_t bytes, const char* what, int16_t no_memory, int16_t cut,
                    int16_t* err) {
    uint16_t size = static_cast<uint16_t>(bytes);
    auto* w = static_cast<int16_t*>(log_malloc(size));
    if (!w) {
        show_no_memory(false, what, size);
        *err = no_memory;
        return nullptr;
    }
    auto* b = reinterpret_cast<uint8_t*>(w);
    size_t got;
    if (!read_image(f, b, size, &got)) {
        *err = cut;
        return w;
    }
    for (uint16_t i = 0; i < size / 2; i++)
        w[i] = static_cast<int16_t>(b[2 * i] | b[2 * i + 1] << 8);
    return w;
}

int16_t read_tables(pc::DosFile* f, const CacheSizes& s) {
    StructTables& t = struct_tables;
    void* p = nullptr;
    int16_t e = read_heap_image(f, ohs_image, static_cast<uint16_t>(s.ohs), &p, &t.ohs_far);
    t.OHS = static_cast<field_desc*>(p);
    if (e) return e;
    t.ohs_rows = static_cast<uint16_t>(s.ohs / field_desc_size);
    p = nullptr;
    e = read_heap_image(f, stn_image, static_cast<uint16_t>(s.stn), &p, &t.stn_far);
    t.STN = static_cast<char*>(p);
    if (e) return e;
    t.stn_bytes = static_cast<uint16_t>(s.stn);
    if (!(t.entbl = read_words(f, s.entbl, "ENT", 105, 203, &e)) || e) return e;
    t.entbl_words = static_cast<uint16_t>(s.entbl / 2);
    if (!(t.extbl = read_words(f, s.extbl, "EXT", 121, 204, &e)) || e) return e;
    t.extbl_words = static_cast<uint16_t>(s.extbl / 2);
    uint16_t size = static_cast<uint16_t>(s.ohsidx);
    if (!(t.ohsidx = static_cast<type_desc*>(log_malloc(size)))) {
        show_no_memory(false, "ohi", size);
        return 122;
    }
    size_t got;
    if (!read_image(f, t.ohsidx, size, &got)) return 205;
    t.ohsidx_rows = static_cast<uint16_t>(s.ohsidx / type_desc_size);
    if (!tables_consistent()) {
        pc::con_puts("\r\nTables do not fit together - build them from the ASCII files\r\n");
        return 206;
    }
    return 0;
}

int16_t read_cache_file(pc::DosFile* f) {
    CacheSizes s{};
    int count = scan_header(f, s);
    if (count < header_fields) {
        pc::con_printf("fscan slad = %d\r\n", count);
        wait_key();
        return 199;
    }
    if (!sizes_fit(s)) {
        pc::con_printf("\r\nBad table sizes %ld %ld %ld %ld %ld\r\n", static_cast<long>(s.ohs),
                       static_cast<long>(s.stn), static_cast<long>(s.entbl),
                       static_cast<long>(s.extbl), static_cast<long>(s.ohsidx));
        return 198;
    }
    return read_tables(f, s);
}

} // namespace

int16_t read_raw_cache(int16_t set, const char* name) {
    pc::DosFile* f = open_table_file(name, "rb");
    if (!f) {
        pc::con_printf("\r\nTavro%02d.raw open error\n\r(Missing,Low Mem,...?)\r\nAny key", set);
        wait_key();
        return cache_missing;
    }
    int16_t e = read_cache_file(f);
    pc::dos_fclose(f);
    if (e) show_load_error(e, name);
    return e;
}
