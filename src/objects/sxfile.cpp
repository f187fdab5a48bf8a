// SysEx files.
#include "objects/sxfile.h"

#include "objects/file_info.h"
#include "objects/file_open.h"
#include "pc/console.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"

static const char sxc_write_pattern[] = ".SXC";
static const char sxc_read_pattern[] = "?SXC";
constexpr int sx_name_size = 45;

// The small form cuts the index to 16 bits, so index 65536 would land on byte 0 again; the large
// form uses the whole index. The pointer of the form not chosen is never touched.
static uint8_t* sx_byte(int16_t mode, uint8_t* buffer, uint8_t* large, int32_t i) {
    return mode == sx_small_buffer ? &buffer[uint16_t(i)] : &large[i];
}

// The name, and the question before an existing file is overwritten.
static int16_t sx_out_name(int16_t level, char* name, const param_rec* table) {
    pc::con_puts("\r\n");
    if (get_fn(level, table, sxc_write_pattern, name) <= 0) return -1;
    name[sx_name_size - 1] = 0;
    pc::DosFile* f = nullptr;
    // Result 0 with a null f counts as no existing file, so the name is accepted without a
    // question.
    if (open_to_read(name, &f) != 0) return -2;
    if (!f) return 0;
    pc::con_printf("File: %s Exists!\r\nOverwrite? [N/Y] ", name);
    // The file was opened only to see whether it exists, and is closed before the key is read, so
    // neither answer leaves it open.
    pc::dos_fclose(f);
    if (!yes_key()) {
        pc::con_puts("\r\n No Action\a\r\n");
        return -2;
    }
    return 0;
}

// last is an index, not a count: last = 0 still writes one byte. The critical error is tested
// before the count, so a write that fails both ways returns -5, not -6.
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
    // Used only for the disc-full message. With last = 99 it is 100 bytes, plus file_info_size
    // when the header is written.
    long expected = last + 1L;
    if (table[par_sysex_info].value == 1) {
        put_file_info(f);
        expected += file_info_size;
    }
    r = sx_write_bytes(f, mode, buffer, large, last);
    // Flushed even after a failed byte, and before the commit, while the new file can still be
    // discarded.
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
    // A file shorter than the header fills only part of head; the rest stays zero, and got tells
    // is_file_info how much is real.
    size_t got = pc::dos_fread(head, 1, sizeof head, f);
    if (print_error() == -2) {
        pc::con_puts("\r\n");
        return -2;
    }
    if (is_file_info(head, long(got))) {
        show_file_info(head);
        pc::con_puts("\r\n------ Correct File ? [Y/N] ");
        int k = upper_key();
        // Only N and Esc refuse; any other key goes on reading.
        if (k == 'N' || k == key_esc) {
            pc::con_puts("\r\n");
            return -2;
        }
        // No seek is needed, as the read has already passed the header.
        return 0;
    }
    if (table[par_sysex_info].value == 1) {
        pc::con_puts("No File Info Header\r\n\a");
        cdelay(500);
    }
    // The bytes just read were data, so reading starts again at 0; otherwise they would be missing
    // from the buffer.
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
        // Tested before EOF, so that a failed read is not taken for the end of the file.
        if (print_error() == -2) return -2;
        if (c == EOF) return i - 1;
        // Tested only once a further byte has arrived. With limit = 9, ten bytes fill indexes 0 to
        // 9 and EOF returns 9 quietly; an eleventh byte brings the message and also returns 9.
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
    // A refused header skips the data, and its -2 becomes the result; both ways reach the close
    // below.
    if (r == 0) r = sx_read_bytes(f, mode, buffer, large, limit);
    pc::dos_fclose(f);
    return r;
}
