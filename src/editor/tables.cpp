// get_struct and get_otbl, the loader's state and its heap rule.
#include "editor/tables.h"

#include <cstdio>
#include <cstring>

#include "editor/rawcache.h"
#include "editor/table_load.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/keys.h"
#include "shell/error_abort.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/window.h"

// Holds the one shared set of structure tables and governs its life. get_struct drops what an
// earlier load left, picks a definition set from the setup version, has the tables filled from the
// cache or by a build, and hands out pointers into them. A failed load goes through load_failed,
// which releases whatever part was filled. table_alloc and table_free are tied together by the far
// flag kept beside each table. tables_consistent is the last step of a cache read and checks the
// offsets and row numbers that the tables hold about each other.
StructTables struct_tables;

constexpr int16_t near_warning_wait = 500;
constexpr int info_engine = 4;
constexpr int info_setup = 6;
constexpr int16_t model_default = 2; // Esc at the model prompt

const char msg_drive[] = "\a\r\nDrive problem file\r\n";

// The flag stored in *far has to be kept with the pointer, since table_free picks the heap from
// it. It is set even when the allocation then fails, so that the caller can name the right heap.
// The comparison is strict: 4096 bytes wanted with exactly 4096 free goes to the near heap.
void* table_alloc(uint16_t size, const char* table, bool* far) {
    *far = pc::far_free_space() > size;
    if (*far) return log_farmalloc(size);
    pc::con_printf("\aNear Mem. - %s table\r\n", table);
    cdelay(near_warning_wait);
    return log_malloc(size);
}

void table_free(void* p, bool far) {
    if (!p) return;
    if (far)
        log_farfree(p);
    else
        log_free(p);
}

void show_no_memory(bool far, const char* what, int32_t size) {
    long room = static_cast<long>(far ? pc::far_free_space() : pc::near_free_space());
    pc::con_printf("Insufficient memory -%cmem=%ld,%s=%d\r\n", far ? 'F' : 'N', room, what,
                   static_cast<int>(size));
}

void show_load_error(int16_t number, const char* file) {
    pc::con_printf("Error #%d file %s \r\nAny key to leave\r\n", number, file);
    wait_key();
}

pc::DosFile* open_table_file(const char* name, const char* mode) {
    // Clearing first keeps an error left by earlier work from being blamed on this open; clearing
    // again after the check leaves no record for the next one.
    clear_error();
    pc::DosFile* f = pc::dos_fopen(name, mode);
    if (print_error() == -2) {
        if (f) pc::dos_fclose(f);
        error_abort(msg_drive, name);
    }
    clear_error();
    return f;
}

static void free_near(int16_t*& p) {
    if (p) log_free(p);
    p = nullptr;
}

void release_tables() {
    // Works on a partly filled set too, because null pointers are skipped. The heap flags must
    // still be intact when STN and OHS are freed, so the state is emptied last, which also zeroes
    // the sizes and tables_loaded.
    StructTables& t = struct_tables;
    table_free(t.STN, t.stn_far);
    table_free(t.OHS, t.ohs_far);
    free_near(t.entbl);
    free_near(t.extbl);
    if (t.ohsidx) log_free(t.ohsidx);
    free_near(t.tblidx);
    free_near(t.entblidx);
    t = StructTables{};
}

void tables_reset() {
    struct_tables = StructTables{};
}

int16_t struct_set(int16_t version) {
    // Versions 0 to 2, and negative ones, share set 1; 6 and above use set 5. A version of 4 gives
    // set 4.
    if (version < 3) return 1;
    if (version > 5) return 5;
    return version;
}

void struct_file_name(char* out, int16_t set, const char* ext) {
    std::snprintf(out, struct_name_size, "tavro%02d.%s", set % 100, ext);
}

// The model prompt of mode 99: a digit 1 to 9, or Esc for the early model.
static int16_t ask_model() {
    for (;;) {
        pc::con_gotoxy(1, 3);
        pc::con_puts("* Force Ormeland Model *\r\n");
        pc::con_puts("  (`setup' version):\r\n [1] = 0.0->2.99 (Early)\r\n"
                     " [3] = 3.0->3.99 (Plus)\r\n [4] = 4.0->4.99 (O1000SE)\r\n"
                     " [5] = 5.00+     (1200)\r\n");
        int c = wait_key();
        if (c == key_esc) return model_default;
        // Digits that the menu does not list are taken as well and sorted out by struct_set: 2
        // ends in set 1 and 7 in set 5. Other keys draw the menu again at the same place.
        if (c >= '1' && c <= '9') return static_cast<int16_t>(c - '0');
    }
}

// The version prompt of mode 3: any key, its character code less '0'.
static int16_t ask_build_version() {
    pc::con_puts("Force Load ASCII files\r\n");
    pc::con_puts("Then load Tavro0n.RAW\r\n");
    pc::con_puts("([n]= `setup' version):\r\n [1]= 0.0->2.99\r\n [3]= 3.0->3.99\r\n"
                 " [4]= 4.0->4.99\r\n [5]= 5.00+\r\n");
    // The key '4' (code 52) gives 4. Nothing is refused here: Esc (27) gives -21, which struct_set
    // turns into set 1.
    return static_cast<int16_t>(wait_key() - '0'); // an extended key reads as 0
}

// After a failure every out-parameter is cleared too, so that no caller keeps
// a table that has been released.
static void* load_failed(int16_t** entbl, int16_t** extbl, type_desc** ohsidx) {
    release_tables();
    *entbl = nullptr;
    *extbl = nullptr;
    *ohsidx = nullptr;
    return nullptr;
}

void* get_struct(int16_t mode, int16_t** entbl, int16_t** extbl, type_desc** ohsidx,
                 uint8_t* device_info) {
    StructTables& t = struct_tables;
    // Returns before device_info or the out-parameters are touched, so this mode does not use
    // them.
    if (mode == gs_hand_ohs) return t.OHS;
    pc::con_printf("Engine: %d.%02d\r\n", static_cast<int8_t>(device_info[info_engine]),
                   static_cast<int8_t>(device_info[info_engine + 1]));
    pc::con_printf("Setups: %d.%02d\r\n", static_cast<int8_t>(device_info[info_setup]),
                   static_cast<int8_t>(device_info[info_setup + 1]));
    // The version byte is read as signed, so 0x80 and above become negative and fall into set 1.
    int16_t v = static_cast<int8_t>(device_info[info_setup]);
    // Pointers handed out by the previous load end here, before the prompts, whether or not the
    // new load succeeds.
    if (t.tables_loaded) release_tables();
    if (mode == gs_force_model) {
        v = ask_model();
        // The forced version is written back as typed, not as the set: a 9 is stored as 9 while
        // set 5 is loaded.
        device_info[info_setup] = static_cast<uint8_t>(v);
    } else if (mode == gs_build) {
        v = ask_build_version();
        device_info[info_setup] = static_cast<uint8_t>(v);
    }
    pc::con_puts("Wait - Loading Files\r\n");
    int16_t set = struct_set(v);
    char raw[struct_name_size];
    struct_file_name(raw, set, "raw");
    if (mode == gs_read_cache || mode == gs_force_model) {
        if (read_raw_cache(set, raw) != 0) return load_failed(entbl, extbl, ohsidx);
    } else if (mode == gs_build) {
        pc::con_printf(" Building %s\r\n", raw);
        // The cache is written only after a successful build. write_raw_cache also returns 0 when
        // the file could not be written, so the fresh tables stay in use then; only a lack of
        // memory for a copy drops them.
        if (build_tables(set) != 0 || write_raw_cache(raw) != 0)
            return load_failed(entbl, extbl, ohsidx);
    } else {
        return load_failed(entbl, extbl, ohsidx);
    }
    *entbl = t.entbl;
    *extbl = t.extbl;
    *ohsidx = t.ohsidx;
    // Set only on success; after a failure the state is already empty.
    t.tables_loaded = 1;
    return t.STN;
}

int16_t get_otbl(int16_t level, int16_t type, int16_t variant, const type_desc* ohsidx,
                 const param_rec* table) {
    // A null ohsidx counts as no rows and ends in the pop-up. Rows start at 1 because row 0 holds
    // the count.
    uint16_t n = ohsidx ? td_count(ohsidx) : 0;
    for (uint16_t i = 1; i <= n; i++) {
        if (td_type(&ohsidx[i]) == type && td_variant(&ohsidx[i]) == variant)
            return static_cast<int16_t>(i);
    }
    win_on(level, 30, 20, 80, 25, static_cast<int16_t>(table[par_popup_back].value),
           static_cast<int16_t>(table[par_popup_text].value));
    pc::con_printf("\a\r\nObj type %d NOT in Tavro.ohs!\r\n", type);
    win_off(level);
    return -1;
}

// A string offset inside the pool, whose last byte ends every string.
static bool in_pool(uint16_t offset) {
    // Being inside is enough for a string to end, because tables_consistent first checks that the
    // last pool byte is zero.
    return offset < struct_tables.stn_bytes;
}

// A string table at entbl position e: its count and base, then its strings.
static bool string_table_fits(uint16_t e) {
    const StructTables& t = struct_tables;
    // Both header words must exist. The sum is made in 32 bits, so that e = 65535 does not wrap to
    // 0.
    if (static_cast<uint32_t>(e) + 1 >= t.entbl_words) return false;
    int32_t count = t.entbl[e];
    if (count <= 0) return true;
    // With e = 10 and count = 3 the strings lie in words 12 to 14, so entbl needs at least 15
    // words.
    if (static_cast<uint32_t>(e) + 2 + static_cast<uint32_t>(count) > t.entbl_words) return false;
    for (int32_t i = 0; i < count; i++) {
        if (!in_pool(static_cast<uint16_t>(t.entbl[e + 2 + i]))) return false;
    }
    return true;
}

static bool field_fits(const field_desc* f) {
    if (!in_pool(fd_format(f)) || !in_pool(fd_label(f))) return false;
    // Only these two kinds keep an entbl position in the extra word; kind 0 keeps a limit there
    // and kind 2 a type and id, so those are not followed.
    int16_t kind = fd_kind(f);
    if (kind == fk_enumerated || kind == fk_ref_with_table)
        return string_table_fits(fd_kind_extra(f));
    return true;
}

static bool type_fits(const type_desc* d) {
    const StructTables& t = struct_tables;
    // One past the last row: first row 5 with 3 fields covers rows 5 to 7 and gives 8, which fits
    // when ohs_rows is 8.
    uint32_t end =
        static_cast<uint32_t>(td_first_row(d)) + static_cast<uint32_t>(td_field_count(d));
    // Row 0 of OHS is its header, so only a type without fields may point there.
    if (td_field_count(d) > 0 && td_first_row(d) == 0) return false;
    return end <= t.ohs_rows && in_pool(td_name(d));
}

bool tables_consistent() {
    const StructTables& t = struct_tables;
    // The order matters: pointers, then sizes, then contents, as each check reads through what the
    // earlier ones proved.
    if (!t.STN || !t.OHS || !t.entbl || !t.extbl || !t.ohsidx) return false;
    if (t.stn_bytes == 0 || t.STN[0] != 0 || t.STN[t.stn_bytes - 1] != 0) return false;
    if (t.entbl_words == 0 || t.entbl[0] != 0 || t.extbl_words == 0 || t.extbl[0] != 0)
        return false;
    // get_otbl loops up to the header count, so it must equal the rows really held: 6 rows need a
    // count of 5.
    if (t.ohs_rows == 0 || t.ohsidx_rows == 0 || td_count(t.ohsidx) != t.ohsidx_rows - 1)
        return false;
    for (uint16_t i = 1; i < t.ohs_rows; i++) {
        if (!field_fits(&t.OHS[i])) return false;
    }
    for (uint16_t i = 1; i < t.ohsidx_rows; i++) {
        if (!type_fits(&t.ohsidx[i])) return false;
    }
    return true;
}
