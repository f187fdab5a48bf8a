// The shared slots through which subsystems that do not call each other pass
// a few flags, and the two-letter mnemonics of the object types.
#pragma once
#include <cstdint>

constexpr int16_t common_slot_count = 275;

// What the shared slots hold.
constexpr int16_t slot_master_cache = 0;   // the cached Master Table is valid
constexpr int16_t slot_plist_cache = 1;    // the cached program-list directory is valid
constexpr int16_t slot_mt_view = 2;        // the editor shows the Master Table's channel view
constexpr int16_t slot_open = 3;           // the instrument's open state, the MIDI layer's gate
constexpr int16_t slot_program_first = 11; // one flag per program id the instrument holds
constexpr int16_t slot_program_last = 265;
constexpr int16_t slot_thru = 268; // the MIDI THRU setting
constexpr int16_t slot_kind = 269; // the interface kind
constexpr int type_text_size = 6;  // "%2d" of an unlisted type, five characters at most

struct SlotsState {
    int16_t common_slots[common_slot_count];
    char type_text[type_text_size]; // namof_ty's shared number buffer
};
extern SlotsState slots;

// 'w' stores value first; any other op only reads. An index outside 0..274
// ends the program.
int16_t common(char op, int16_t index, int16_t value);
// The mnemonic, or the type number in a buffer the next unlisted type reuses.
const char* namof_ty(int16_t type);

void slots_reset(); // every slot 0, the number buffer as at start (tests)
