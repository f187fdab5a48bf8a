// The state record of the Edit, List and Print front end, shared by the
// editor, the lister, the field formatters and the audition. The front panel
// keeps a record of the same layout of its own for its audition keys, so the
// layout lives here, where both editions see it (the librarian links no
// editor code, only this record).
#pragma once
#include <cstdint>

struct field_desc;
namespace pc {
struct DosFile;
}

constexpr int16_t no_value = -31000; // the value to store: none

struct list_context {
    int16_t first_field_row; // the type's first field_desc row in OHS
    int8_t channel;          // 0 to 15, the cell of a 16-channel field
    int8_t slot;             // 1 to 16, for references to program lists
    int16_t entry;           // the entry of a byte list
    int16_t last_entry;
    int16_t print_depth;  // 0 nothing printed, 1 the top object, +1 per nesting
    int16_t print_indent; // blanks before printed lines
    int16_t field_count;
    int16_t all_objects; // 1 nested, 0 top only, 99 not chosen yet
    int16_t value;       // no_value for none
    int16_t highlight;
    int16_t edit_mode;
    int16_t field_shown;
    const field_desc* field; // processed last
    uint8_t* top_object;     // obj_data of the object the run handles
    uint8_t* current_object; // obj_data of the object being listed
    int16_t byte_offset;     // of the field processed last
    int16_t extra_offset;    // for its channel, slot or pair
    int16_t length;          // 1 or 2 bytes
    uint8_t play_resolved;   // the audition has settled the program to play
    int16_t changed;         // a field of the top object was changed
    pc::DosFile* print_file; // the open print stream
    int16_t program_names;   // print program names: 1 yes
    int16_t not_yet_sent;    // the top object was not written whole yet
};
