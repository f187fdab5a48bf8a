// Object files: .TAV (the system's own: each object behind its directory
// record, an optional information header in front), .MOM and .KOF (bare
// object images behind a fixed header). put_fi writes a file; get_fi reads one
// object per call and keeps the file open between calls.
#pragma once
#include <cstdint>
#include "objects/objstore.h"
#include "pc/files.h"

struct param_rec;

// The mode with which a caller of get_fi closes the file get_fi keeps open.
constexpr int16_t close_request = -7777;

constexpr int file_name_size = 45; // a full name of at most 44 characters and its 0

// .TAV: [file_info_header] then object_header + obj_data per object, then 8 zero bytes.
constexpr int object_header_size = 32;
constexpr int tav_end_size = 8;
// .MOM: "SROM", 28 zero bytes, at 32 minus the bytes behind the header (big-endian);
// the images; 4 zero bytes.
constexpr int mom_header_size = 36;
constexpr int mom_length_at = 32;
constexpr int mom_end_size = 4;
// .KOF: the maker's literal, 0x00, 0x1A, zero to byte 511; the images; nothing after.
constexpr int kof_header_size = 512;
constexpr int kof_literal_size = 32;

enum ObjFormat : int16_t { fmt_none = 0, fmt_tav = 1, fmt_mom = 2, fmt_kof = 3 };

// The format that a file name's extension selects; the writer and the reader
// both decide by this one rule.
ObjFormat obj_file_format(const char* name);

// The object_header of .TAV files, little-endian: type, id, size, zone, the
// 16 name bytes, 0, the mark, 16 zero bits (the first 32 bytes of an obj_dir).
void put_object_header(uint8_t* rec, const obj_dir* e);
// Fills the entry from a record; the name is cut at its 16 bytes and the data
// pointer left null.
void get_object_header(const uint8_t* rec, obj_dir* e);

// count < 0: the whole list from source; otherwise the one object of the
// object_buffer. 0 written, -1 no name chosen, -2 refused or not opened,
// -3 a write failed (an existing file is then left as it was).
int16_t put_fi(int16_t level, chain_link* source, int16_t count, char* file_name,
               const param_rec* table);
// |mode| is the buffer's size; mode > 0 reads the first object of a new file
// and closes it, mode < 0 reads the next object and keeps the file open,
// close_request only closes. The object's length, 0 at the end of the file
// (closed; file_name set), -1 no name chosen, -2 refused or not opened, -3 a
// read failed or the object does not fit.
int16_t get_fi(int16_t level, mem_obj* buffer, int16_t mode, char* file_name,
               const param_rec* table);

// What get_fi keeps between calls: only one object file is open at a time.
struct ObjectFileState {
    int16_t open;
    pc::DosFile* file;
    char name[file_name_size];
    int16_t header_len; // 124 .TAV, 36 .MOM, 512 .KOF; -1 none known
    ObjFormat format;
};
extern ObjectFileState object_file_state;

void objfile_reset(); // closes a file left open (tests)
