// ckmem, the four logged allocators and memleft. The log is written without
// the critical-error bracket: a line that cannot be written is left out and
// the heap operation goes ahead.
#include "shell/alloc_log.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/memory.h"
#include "shell/keys.h"
#include <cstdio>
#include <cstring>

AllocLog alloc_log = {0, 0, 0, ""};

constexpr const char* log_header = "\nMemory Allocate/Free Log \n\n";

// The log file name as one word, echoed; typing stops at 19 characters (a
// further character only rings the bell), Enter on nothing waits for a word.
static void read_word(char* out, int size) {
    int len = 0;
    for (;;) {
        int c = wait_key();
        if (c == key_enter || c == key_line_feed || c == ' ' || c == key_tab) {
            if (len > 0) break;
            continue;
        }
        if (c == key_backspace) {
            if (len > 0) {
                len--;
                pc::con_puts("\b \b");
            }
            continue;
        }
        if (c < 0x21 || c == key_esc || c > 0x7E) continue;
        if (len >= size - 1) {
            pc::con_putch('\a');
            continue;
        }
        out[len++] = (char)c;
        pc::con_putch(c);
    }
    out[len] = 0;
}

int16_t ckmem() {
    pc::con_puts("\r\nLog Memory Allocate and Memory Free Activity [N/Y] ?");
    if (!yes_key()) return 0;
    alloc_log.logging = 1;
    pc::DosFile* file = nullptr;
    pc::DosFile* prn = nullptr;
    pc::con_puts("\r\nLog To FILE [N/Y] ?");
    if (yes_key()) {
        alloc_log.to_file = 1;
        pc::con_puts("\r\n\r\nEnter file name -> ");
        read_word(alloc_log.file_name, log_name_size);
        file = pc::dos_fopen(alloc_log.file_name, "w");
        if (!file) {
            pc::con_puts("\r\nFile Open error\r\n");
            alloc_log.logging = 0;
            return -1;
        }
        pc::dos_fputs(log_header, file);
    }
    pc::con_puts("\r\nUse printer [N/Y] ?");
    if (yes_key()) {
        prn = pc::dos_fopen("PRN", "w");
        alloc_log.to_printer = 1;
        if (prn) pc::dos_fputs(log_header, prn);
    }
    if (file) pc::dos_fclose(file);
    if (prn) pc::dos_fclose(prn);
    return 0;
}

// One line to the log file (appended) and/or the printer, each opened and
// closed for the event; the printer may get a text of its own.
static void log_line(const char* file_text, const char* printer_text) {
    if (alloc_log.to_file) {
        if (pc::DosFile* f = pc::dos_fopen(alloc_log.file_name, "a")) {
            pc::dos_fputs(file_text, f);
            pc::dos_fclose(f);
        }
    }
    if (alloc_log.to_printer) {
        if (pc::DosFile* f = pc::dos_fopen("PRN", "w")) {
            pc::dos_fputs(printer_text, f);
            pc::dos_fclose(f);
        }
    }
}

void* log_malloc(uint16_t size) {
    void* p = pc::near_malloc(size);
    if (alloc_log.logging) {
        char line[64];
        std::snprintf(line, sizeof line, "NearAllocate %p  (%u)\n", p, (unsigned)size);
        log_line(line, line);
    }
    return p;
}

void log_free(void* p) {
    if (alloc_log.logging) {
        char file_line[48], printer_line[48];
        std::snprintf(file_line, sizeof file_line, "NearFree %p\n", p);
        std::snprintf(printer_line, sizeof printer_line, "NFree %p\n", p);
        log_line(file_line, printer_line);
    }
    pc::near_free(p);
}

void* log_farmalloc(uint32_t size) {
    void* p = pc::far_malloc(size);
    if (alloc_log.logging) {
        char line[96];
        std::snprintf(line, sizeof line, "                         FarAllocate %p  (%lu)\n", p,
                      (unsigned long)size);
        log_line(line, line);
    }
    return p;
}

void log_farfree(void* p) {
    if (alloc_log.logging) {
        char line[80];
        std::snprintf(line, sizeof line, "                         FarFree %p\n", p);
        log_line(line, line);
    }
    pc::far_free(p);
}

// The probe allocates from the PC's own heaps, far and then near, never from
// the host's, so the figure is what the program could still get.
constexpr int memleft_blocks = 198;
constexpr uint32_t memleft_largest = 32768;
constexpr uint32_t memleft_smallest = 128;

struct ProbeBlock {
    void* p;
    bool far;
};

uint32_t memleft() {
    ProbeBlock held[memleft_blocks];
    int count = 0;
    uint32_t sum = 0;
    bool full = false;
    for (int heap = 0; heap < 2 && !full; heap++) {
        bool far = heap == 0;
        for (uint32_t size = memleft_largest; size >= memleft_smallest && !full; size /= 2) {
            for (;;) {
                void* p = far ? pc::far_malloc(size) : pc::near_malloc(size);
                if (!p) break;
                held[count++] = {p, far};
                sum += size;
                if (count == memleft_blocks) {
                    pc::con_puts("\aArray overflow memleft\n\r");
                    wait_key();
                    full = true;
                    break;
                }
            }
        }
    }
    for (int i = 0; i < count; i++) {
        if (held[i].far)
            pc::far_free(held[i].p);
        else
            pc::near_free(held[i].p);
    }
    return sum;
}

void alloc_log_reset() {
    alloc_log = {0, 0, 0, ""};
}
