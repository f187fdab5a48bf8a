// The allocation log: every allocation and release of records and buffers
// goes through these four routines, which in the diagnostic mode append one
// line per event to a log file and/or the printer. memleft estimates the
// free memory of the PC for the main and utility screens.
#pragma once
#include <cstdint>

constexpr int log_name_size = 20; // up to 19 characters and the NUL

struct AllocLog {
    int16_t logging;
    int16_t to_file;
    int16_t to_printer;
    char file_name[log_name_size];
};
extern AllocLog alloc_log;

// The start's dialogue of the diagnostic mode: 0 chosen or declined, -1 the
// log file could not be created.
int16_t ckmem();
void* log_malloc(uint16_t size);
void log_free(void* p);
void* log_farmalloc(uint32_t size);
void log_farfree(void* p);
// Bytes that could be allocated, probed in blocks of 32768 halving to 128.
uint32_t memleft();

void alloc_log_reset(); // logging off (tests)
