// common and namof_ty.
#include "shell/slots.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/process.h"
#include <cstdio>
#include <cstring>

SlotsState slots = {{}, "uk   "};

struct TypeMnemonic {
    int16_t type;
    const char* text;
};

static const TypeMnemonic type_mnemonic[] = {
    {66, "MT"}, {71, "PL"}, {75, "IT"}, {77, "VM"}, {78, "PM"},
    {80, "Pr"}, {91, "Sg"}, {92, "PS"}, {94, "PL"}, {95, "BM"},
};

// A negative index is refused like one above 274: no caller passes either,
// and neither may reach outside the table.
int16_t common(char op, int16_t index, int16_t value) {
    if (index < 0 || index >= common_slot_count) {
        pc::con_puts("Common error index to big\a");
        pc::key_getch();
        pc::dos_abort();
    }
    if (op == 'w') slots.common_slots[index] = value;
    return slots.common_slots[index];
}

// A type number of more than five characters is cut to fit the buffer.
const char* namof_ty(int16_t type) {
    for (const TypeMnemonic& m : type_mnemonic)
        if (m.type == type) return m.text;
    char text[12];
    std::snprintf(text, sizeof text, "%2d", type);
    std::strncpy(slots.type_text, text, type_text_size - 1);
    slots.type_text[type_text_size - 1] = 0;
    return slots.type_text;
}

void slots_reset() {
    std::memset(slots.common_slots, 0, sizeof slots.common_slots);
    std::strcpy(slots.type_text, "uk   ");
}
