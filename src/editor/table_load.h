// What the steps of a table load share: the heap rule, the memory messages,
// the failure report, and the two ways of filling the tables (from the text
// files, from the cache).
#pragma once
#include <cstdint>

#include "pc/files.h"

// The pool and the field table go to the far heap when it has more room than
// their size, else to the near heap after a warning ("STN" or "OHS"); a
// refusal is not retried in the other heap. *far says which heap it was.
void* table_alloc(uint16_t size, const char* table, bool* far);
void table_free(void* p, bool far);
// "Insufficient memory -Nmem=%ld,<what>=%d\r\n" (-Fmem for the far heap).
void show_no_memory(bool far, const char* what, int32_t size);
// The closing line of a numbered failure and its key.
void show_load_error(int16_t number, const char* file);

// Opens a definition or cache file between clear_error and print_error; a
// recorded critical error ends the program. Null when it did not open.
pc::DosFile* open_table_file(const char* name, const char* mode);

// Builds the tables of a set from its .stn, .ext and .ohs files: 0, or the
// number of the failed check (its extra line and the error line shown). The
// caller releases the tables after a failure; tblidx and entblidx are
// released here after success.
int16_t build_tables(int16_t set);
