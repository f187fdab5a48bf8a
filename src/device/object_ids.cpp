// The object ids and names shared by the object read, write and delete.
#include "device/object_ids.h"

#include <cstring>

#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/input.h"
#include "shell/msgtime.h"
#include "shell/slots.h"

namespace {

constexpr int16_t pause_units = 1000;

} // namespace

bool is_master_table(int16_t type, int16_t id) {
    return type == type_master_table && id == master_table_id;
}

bool object_id_fits(int16_t id) {
    return id >= first_object_id && id <= last_object_id;
}

bool id_in_message(int16_t id) {
    return id >= 0 && id <= last_object_id;
}

// The slot is the base plus the id. An id outside the object range is dropped silently, so nothing
// outside the ids' own slots is written.
void set_program_slot(int16_t id, int16_t value) {
    if (object_id_fits(id)) common('w', static_cast<int16_t>(program_slot_base + id), value);
}

// An id out of range reads as 0, which the caller cannot tell from a stored 0.
int16_t program_slot(int16_t id) {
    if (!object_id_fits(id)) return 0;
    return common('r', static_cast<int16_t>(program_slot_base + id), 0);
}

// Fills exactly obj_name_size bytes and adds no terminator of its own. For the master table the
// reply is not read, and the zero fill pads the fixed text.
void entry_name(const uint8_t* reply, int16_t type, int16_t id, char* name) {
    std::memset(name, 0, obj_name_size);
    if (is_master_table(type, id))
        std::memcpy(name, "Master Table", 12);
    else
        std::memcpy(name, reply + name_at, obj_name_size);
}

namespace {

// Reads one number of the interactive forms, asking again while told to.
int16_t ask_number(int16_t* value, const uint8_t* device_info, bool as_type) {
    for (;;) {
        // Only -1 asks again; any other result ends the loop, and ask_object accepts just 0.
        int16_t r = as_type ? ty_int_in(value, device_info) : int_in(value);
        if (r != -1) return r;
    }
}

} // namespace

int16_t ask_object(const uint8_t* device_info, int16_t* type, int16_t* id) {
    pc::con_puts("\r\nOBJECT TYPE (66-95,Pr,PL etc.) ==> ");
    if (ask_number(type, device_info, true) == 0) {
        pc::con_puts("\r\nID ==> ");
        // Giving up here still returns -1, though the type may already be stored, so callers must
        // use neither value unless the result is 0.
        if (ask_number(id, device_info, false) == 0) return 0;
    }
    pc::con_puts("\r\nNo Action\r\n");
    cdelay(pause_units);
    return -1;
}
