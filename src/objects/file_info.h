// The file-information header in front of SysEx files (.SXC) and .TAV object
// files: "11", then two lines of up to 60 characters, each zero-terminated and
// zero-filled to its 61 bytes.
#pragma once
#include <cstdint>
#include "pc/files.h"

constexpr int file_info_size = 124;
constexpr int info_line_at = 2;
constexpr int info_line2_at = 63;
constexpr int info_line_size = 61;
constexpr int info_line_chars = 60;

// True when a read header is a complete file_info_header.
bool is_file_info(const uint8_t* head, long got);
// Shows the two lines of a header, each cut at its field.
void show_file_info(const uint8_t* head);

// Asks for the two lines and writes the 124 bytes at the file's position. 0.
int16_t put_file_info(pc::DosFile* file);
