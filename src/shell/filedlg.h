// The file-selection dialog of object and SysEx files, and the question where
// a listing or dump goes.
#pragma once
#include <cstdint>

struct param_rec;

constexpr int print_path_size = 46;
typedef char print_path[print_path_size]; // "PRN", "LPT1", "LPT2" or a file name

constexpr int fn_result_size = 45; // a full name of at most 44 characters

// pattern: '.' (write) or '?' (read) and an extension, e.g. ".TAV", "?SXC".
// Length of the chosen full name, -1 Esc, -2 too long or no memory.
int16_t get_fn(int16_t level, const param_rec* table, const char* pattern, char* result);
int16_t pathwork(int key, char* filespec, int16_t* flag, int16_t first, int16_t extended);
// 3 PRN, 4 LPT1/LPT2, a file name's length, 0 empty name, -1 Esc, -2 refused.
int16_t print_to(char* dest);

void filedlg_reset(); // the dialog's remembered path and criteria (tests)
