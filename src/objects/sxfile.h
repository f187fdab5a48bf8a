// SysEx files (.SXC): the bytes of the MIDI tools' capture buffer as they
// are, with an optional file-information header (objects/file_info.h) in front.
#pragma once
#include <cstdint>
#include "pc/files.h"

struct param_rec;

// Buffer forms of file_out and file_in: 1 a buffer of at most 64 KB indexed by
// the low 16 bits of the index, 0 a large buffer indexed by the whole index.
constexpr int16_t sx_small_buffer = 1;
constexpr int16_t sx_large_buffer = 0;

// 0 written, -1 nothing to write or no name, -2 refused, not opened or flush
// failure, -4 not created, -5 critical error while writing, -6 short write.
// A failure leaves an existing file as it was.
int16_t file_out(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t last,
                 const param_rec* table);
// The index of the last byte stored; -1 no name or no data; -2 refused or
// failed; limit when the file holds more than limit + 1 bytes.
int32_t file_in(int16_t level, int16_t mode, uint8_t* buffer, uint8_t* large, int32_t limit,
                const param_rec* table);
