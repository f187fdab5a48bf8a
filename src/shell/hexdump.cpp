// The hex_out family. The far and huge forms differ only on a segmented PC;
// the destination forms also differ in their error text.
#include "shell/hexdump.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include <cstdio>
#include <string>

namespace {

constexpr int32_t bytes_per_line = 20;

// Where the lines go: the screen, or the screen and an open destination.
struct DumpSink {
    pc::DosFile* out; // null: the screen
    const char* line_end;
    bool write_failed;
};

void sink_put(DumpSink* s, const char* text) {
    if (!s->out) {
        pc::con_puts(text);
        return;
    }
    if (pc::dos_fputs(text, s->out) == EOF) s->write_failed = true;
}

// False when the dump was stopped. A waiting key is taken between lines; Esc
// (bit 7 cleared) stops the dump.
bool dump_lines(DumpSink* s, const uint8_t* data, int32_t last) {
    char buf[40];
    for (int32_t first = 0; first <= last; first += bytes_per_line) {
        if (first > 0 && esc_waiting_7bit()) return false;
        std::string line;
        for (int32_t i = first; i < first + bytes_per_line; i++) {
            if (i <= last) {
                std::snprintf(buf, sizeof buf, "%02x ", data[i]);
                line += buf;
            } else {
                line += "   ";
            }
        }
        int32_t end = first + bytes_per_line - 1 < last ? first + bytes_per_line - 1 : last;
        std::snprintf(buf, sizeof buf, "  %5ld to %5ld", (long)first, (long)end);
        line += buf;
        line += s->line_end;
        sink_put(s, line.c_str());
    }
    return true;
}

void screen_dump(const uint8_t* data, int32_t last) {
    if (last <= 0) return;
    DumpSink s = {nullptr, "\r\n", false};
    pc::con_puts("\r\n");
    if (!dump_lines(&s, data, last)) pc::con_puts("\a \r\nAborted\r\n");
}

} // namespace

void hex_out(const uint8_t* data, int32_t last) {
    screen_dump(data, last);
}
void fhex_out(const uint8_t* data, int32_t last) {
    screen_dump(data, last);
}

namespace {

// A dump that could not all be written is reported like a failed open, so
// that a full disk does not pass for a complete listing.
void dest_dump(const uint8_t* data, int32_t last, const char* error_fmt) {
    if (last <= 0) return;
    pc::con_puts("\r\n");
    print_path dest;
    if (print_to(dest) <= 0) { // Esc, a file kept, or Enter alone: abandoned
        cdelay(1000);
        return;
    }
    clear_error();
    pc::DosFile* f = pc::dos_fopen(dest, "w");
    if (print_error() == -2 || !f) {
        if (f) pc::dos_fclose(f);
        pc::con_printf(error_fmt, dest);
        cdelay(1000);
        return;
    }
    DumpSink s = {f, "\n", false};
    sink_put(&s, "\n");
    bool complete = dump_lines(&s, data, last);
    if (!complete) {
        pc::con_puts("\a \r\nAborted\r\n");
        sink_put(&s, "\nAborted\n");
    }
    if (s.write_failed)
        pc::dos_fclose_failed(f);
    else if (pc::dos_fclose(f) != 0)
        s.write_failed = true;
    if (s.write_failed) {
        pc::con_printf(error_fmt, dest);
        cdelay(1000);
    }
}

} // namespace

void p_hex_out(const uint8_t* data, int32_t last) {
    dest_dump(data, last, "Output Error check %s !");
}

void fp_hex_out(const uint8_t* data, int32_t last) {
    dest_dump(data, last, "Output Error check %s!");
}
