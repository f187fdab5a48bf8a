// What the object read, write and delete share with the directory requests:
// the object types and ids the messages carry, the checks of an id, the
// question that asks for a type and an id, the name of a directory entry, and
// the common slots that tell which programs the instrument holds.
#pragma once
#include <cstdint>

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
