// SysEx files (.SXC): the bytes of the MIDI tools' capture buffer as they
// are, with an optional file-information header in front; the header is shared
// with .TAV object files.
#pragma once
#include <cstdint>
#include "pc/files.h"

struct param_rec;

// file_info_header: "11", then two lines of up to 60 characters, each
// zero-terminated and zero-filled to its 61 bytes.
constexpr int file_info_size = 124;
constexpr int info_line_at = 2;
constexpr int info_line2_at = 63;
constexpr int info_line_size = 61;
constexpr int info_line_chars = 60;

// Buffer forms of file_out and file_in: 1 a buffer of at most 64 KB indexed by
// the low 16 bits of the index, 0 a large buffer indexed by the whole index.
constexpr int16_t sx_small_buffer = 1;
constexpr int16_t sx_large_buffer = 0;

// An open for reading between the error bracket: -2 after a recorded
// critical error (nothing left open), else 0 with the file, or null, in *f.
int16_t open_to_read(const char* name, pc::DosFile** f);
// One key of a question, upper-cased.
int answer_key();

// True when a read header is a complete file_info_header.
bool is_file_info(const uint8_t* head, long got);
// Shows the two lines of a header, each cut at its field.
void show_file_info(const uint8_t* head);

// Asks for the two lines and writes the 124 bytes at the file's position. 0.
int16_t put_file_info(pc::DosFile* file);
// 0 written, -1 nothing to write or no name, -2 refused, not opened or flush
// failure, -4 not created, -5 critical error while writing, -6 short write.
// A failure leaves an existing file as it was.
int16_t file_out(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t last,
                 const param_rec* table);
// The index of the last byte stored; -1 no name or no data; -2 refused or
// failed; limit when the file holds more than limit + 1 bytes.
int32_t file_in(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t limit,
                const param_rec* table);
