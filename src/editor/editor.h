// The interactive object editor: one object of an Edit, List or Print run,
// shown whole by the lister and then, in an Edit, edited field by field with
// a highlighted cursor, written back to the instrument, descended into where
// a field names another object, and auditioned.
#pragma once
#include <cstdint>

struct chain_link;
struct field_desc;
struct list_context;
struct param_rec;
struct type_desc;

// Results of one object's edit left with Esc.
constexpr int16_t edit_abort_changed = 12345;
constexpr int16_t edit_abort_unchanged = -12345;

// level: the caller's window level, as it found it on return. data: the
// object image (an instrument object in the object_buffer, or a memory object
// edited in place). edit_mode 1 Edit, 0 List or Print; source 1 an instrument
// object, 0 a memory object. *message is set with a failure code. Results: 0
// done, edit_abort_changed / edit_abort_unchanged for Esc, -27 Esc during the
// listing, -9 a value neither stored nor put back, -18 the paired field of a
// type-84 object not painted, a listing's code, or a nested edit's code.
int16_t edit_lst_loop(int16_t* level, int16_t device_id, param_rec* param_table, uint8_t* data,
                      int16_t edit_mode, int16_t source, const char** message, const int16_t* entbl,
                      const char* STN, const type_desc* ohsidx, field_desc* OHS,
                      const int16_t* extbl, list_context* ctx, chain_link* memory_root,
                      uint8_t* device_info, int16_t host_id);

// The object whose records a nested level edits: set for the nested call by
// the level that descends into a record (types 81 to 87), so that the record's
// write back sends the object that holds it.
struct EditorState {
    uint8_t* record_holder;
};
extern EditorState editor_state;
void editor_reset(); // tests
