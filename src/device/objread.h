// Reading from the instrument: one whole object into a buffer laid out like a
// memory object, or one directory entry, each in a transfer of its own; and
// what the object read, write and delete share.
#pragma once
#include <cstdint>

struct mem_obj;

constexpr int16_t first_object_type = 65; // 'A'
constexpr int16_t last_object_type = 95;  // '_'
constexpr int16_t type_midi_plist = 71;   // 'G', the program list of older setups
constexpr int16_t type_program = 80;      // 'P'
constexpr int16_t type_plist = 94;        // '^'
constexpr int16_t master_table_id = 16;
constexpr int16_t first_object_id = 1;
constexpr int16_t last_object_id = 255;
constexpr int16_t program_slot_base = 10; // common slot 10 + id: the program is in the instrument
constexpr int16_t name_at = 12;           // the name in a directory entry's payload
constexpr int16_t entry_bytes = 28;

// The object's size (above 0) with the buffer filled; 0 the operator gave up
// in the interactive form (negative type); -1 a request was not sent; -2 no
// valid object (data byte 0, the type letter, is then 0); or the transfer
// opening's code.
int16_t get_ob(int16_t device_id, int16_t host_id, mem_obj* buffer, int16_t bufsize, int16_t type,
               int16_t id, const uint8_t* device_info);
// 0 with the directory entry's payload in buffer; -2 the transfer did not
// open, -3 the request was not sent, -4 no entry in two attempts, -5 the
// transfer did not close.
int16_t dir_req(int16_t device_id, int16_t type, int16_t id, uint8_t* buffer, int16_t size);

// Shared by the interactive forms and the reads.
bool is_master_table(int16_t type, int16_t id);
bool object_id_fits(int16_t id);
// Whether the id fits the one byte that object messages carry (0 to 255): a
// larger one names no object of the instrument.
bool id_in_message(int16_t id);
// Asks for the type and the id: 0, or -1 after Esc ("No Action" and a pause).
int16_t ask_object(const uint8_t* device_info, int16_t* type, int16_t* id);
// The 16 name characters of a directory entry's payload, "Master Table" for
// the Master Table whatever the instrument calls it.
void entry_name(const uint8_t* reply, int16_t type, int16_t id, char* name);
// Common slot 10 + id of a program (ids 1 to 255 only).
void set_program_slot(int16_t id, int16_t value);
int16_t program_slot(int16_t id);
