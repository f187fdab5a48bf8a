// SysEx files and the file-information header.
#include "objects/sxfile.h"

#include <cctype>
#include <cstring>

#include "pc/console.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/input.h"
#include "shell/msgtime.h"
#include "shell/params.h"

static const char sxc_write_pattern[] = ".SXC";
static const char sxc_read_pattern[] = "?SXC";
constexpr int sx_name_size = 45;

bool is_file_info(const uint8_t* head, long got) {
    return got == file_info_size && head[0] == '1' && head[1] == '1';
}

void show_file_info(const uint8_t* head) {
    // A line that fills its field without a terminator is cut at 60 characters.
    pc::con_printf("File Info=> %.*s\r\n", info_line_chars,
                   reinterpret_cast<const char*>(head + info_line_at));
    pc::con_printf("            %.*s\r\n", info_line_chars,
                   reinterpret_cast<const char*>(head + info_line2_at));
}

// Reads one line of the header into its field; false for Esc.
static bool info_line(uint8_t* field, const char* prompt) {
    char line[info_line_size] = {0};
    pc::con_puts(prompt);
    int16_t n = get_ascii(line, -info_line_chars);
    if (n < 0) return false;
    if (n == 0) pc::con_puts("\r\n");
    std::memset(field, 0, info_line_size);
    std::memcpy(field, line, std::strlen(line));
    return true;
}

int16_t put_file_info(pc::DosFile* file) {
    uint8_t head[file_info_size];
    for (;;) {
        std::memset(head, 0, sizeof head);
        head[0] = '1';
        head[1] = '1';
        pc::con_puts(" Enter two lines of information (60 characters/line maximum).\r\n");
        pc::con_puts(" End each line with [Enter].  [Esc] to Start First line over\r\n");
        if (!info_line(head + info_line_at, "\r\n First  Line=> ")) continue;
        if (info_line(head + info_line2_at, " Second Line=> ")) break;
    }
    // The caller's flush and length tests cover this write.
    pc::dos_fwrite(head, 1, sizeof head, file);
    return 0;
}

int answer_key() {
    int k = wait_key();
    return k >= 0 && k < 256 ? std::toupper(k) : k;
}

int16_t open_to_read(const char* name, pc::DosFile** f) {
    clear_error();
    *f = pc::dos_fopen(name, "rb");
    if (print_error() != -2) return 0;
    if (*f) pc::dos_fclose(*f);
    *f = nullptr;
    return -2;
}

static uint8_t* sx_byte(int16_t mode, uint8_t* buffer, uint8_t* large, int32_t i) {
    return mode == sx_small_buffer ? &buffer[uint16_t(i)] : &large[i];
}

// The name, and the question before an existing file is overwritten.
static int16_t sx_out_name(int16_t level, char* name, const param_rec* table) {
    pc::con_puts("\r\n");
    if (get_fn(level, table, sxc_write_pattern, name) <= 0) return -1;
    name[sx_name_size - 1] = 0;
    pc::DosFile* f = nullptr;
    if (open_to_read(name, &f) != 0) return -2;
    if (!f) return 0;
    pc::con_printf("File: %s Exists!\r\nOverwrite? [N/Y] ", name);
    pc::dos_fclose(f);
    if (answer_key() != 'Y') {
        pc::con_puts("\r\n No Action\a\r\n");
        return -2;
    }
    return 0;
}

static int16_t sx_write_bytes(pc::DosFile* f, int16_t mode, uint8_t* buffer, uint8_t* large,
                              int32_t last) {
    for (int32_t i = 0; i <= last; ++i) {
        clear_error();
        size_t got = pc::dos_fwrite(sx_byte(mode, buffer, large, i), 1, 1, f);
        if (print_error() == -2) return -5;
        if (got != 1) {
            pc::con_puts("\a ERROR -fwrite() wrote wrong length data\r\n");
            return -6;
        }
    }
    return 0;
}

int16_t file_out(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t last,
                 const param_rec* table) {
    if (last < 0) return -1;
    char name[sx_name_size] = {0};
    int16_t r = sx_out_name(level, name, table);
    if (r != 0) return r;
    pc::con_puts("\r\n");
    // Written under a temporary name, so that a failure leaves an old file intact.
    clear_error();
    pc::DosFile* f = pc::dos_fcreate_replace(name, false);
    if (print_error() == -2) {
        if (f) pc::dos_fdiscard(f);
        return -2;
    }
    if (!f) {
        pc::con_printf("Error.. Can Not Open  %s\r\n", name);
        return -4;
    }
    long expected = last + 1L;
    if (table[par_sysex_info].value == 1) {
        put_file_info(f);
        expected += file_info_size;
    }
    r = sx_write_bytes(f, mode, buffer, large, last);
    int status = pc::dos_fflush(f);
    if (status != 0) {
        pc::con_printf("\a Flush status = %d\r\n", status);
        if (r == 0) r = -2; // a failed byte keeps its own code
        long length = pc::dos_filelength(f);
        if (length < expected) pc::con_printf(" Disc Full, File length = %ld\r\n", length);
    }
    if (r != 0) {
        pc::dos_fdiscard(f);
        return r;
    }
    status = pc::dos_fcommit(f);
    if (status != 0) {
        pc::con_printf("\a Flush status = %d\r\n", status);
        return -2;
    }
    return 0;
}

// The header question: -2 refused or failed, 0 read on (the file positioned
// at the first data byte).
static int16_t sx_in_header(pc::DosFile* f, const param_rec* table) {
    uint8_t head[file_info_size] = {0};
    clear_error();
    size_t got = pc::dos_fread(head, 1, sizeof head, f);
    if (print_error() == -2) {
        pc::con_puts("\r\n");
        return -2;
    }
    if (is_file_info(head, long(got))) {
        show_file_info(head);
        pc::con_puts("\r\n------ Correct File ? [Y/N] ");
        int k = answer_key();
        if (k == 'N' || k == 27) {
            pc::con_puts("\r\n");
            return -2;
        }
        return 0;
    }
    if (table[par_sysex_info].value == 1) {
        pc::con_puts("No File Info Header\r\n\a");
        cdelay(500);
    }
    pc::dos_fseek(f, 0, SEEK_SET);
    return 0;
}

// Stores the data bytes: the index of the last one, -1 none, -2 a read failed,
// limit when there are more than the buffer holds.
static int32_t sx_read_bytes(pc::DosFile* f, int16_t mode, uint8_t* buffer, uint8_t* large,
                             int32_t limit) {
    int32_t i = 0;
    for (;;) {
        clear_error();
        int c = pc::dos_fgetc(f);
        if (print_error() == -2) return -2;
        if (c == EOF) return i - 1;
        if (i > limit) {
            pc::con_puts("\r\n\a Sorry, out of memory\r\n");
            return limit;
        }
        *sx_byte(mode, buffer, large, i) = uint8_t(c);
        ++i;
    }
}

int32_t file_in(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t limit,
                const param_rec* table) {
    char name[sx_name_size] = {0};
    pc::con_puts("\r\n");
    if (get_fn(level, table, sxc_read_pattern, name) <= 0) return -1;
    name[sx_name_size - 1] = 0;
    pc::DosFile* f = nullptr;
    if (open_to_read(name, &f) != 0) return -2;
    pc::con_clrscr();
    if (!f) {
        pc::con_printf("\aCAN NOT OPEN %s\r\n", name);
        return -2;
    }
    pc::con_printf("File: %s Opened\r\n", name);
    int32_t r = sx_in_header(f, table);
    if (r == 0) r = sx_read_bytes(f, mode, buffer, large, limit);
    pc::dos_fclose(f);
    return r;
}
