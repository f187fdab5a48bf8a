// The main menu's actions: each one's pop-ups, pauses and state changes around
// the Part of the system that performs it.
#pragma once
#include <cstdint>

// The results of the main menu once SELECT, COPY and MORE have their list.
enum main_action : int16_t {
    action_editor = 0,
    action_new = 1,
    action_front = 2,
    action_expd_kbd = 3,
    action_get = 7,
    action_put = 8,
    action_utility = 9,
    action_quit = 10,
    select_device = 11,
    copy_to_memory = 12,
    more_device = 13,
    select_memory = 14,
    copy_to_device = 15,
    more_memory = 16,
};

// A main-table row's value cut to its low 16 bits, the number the screens take.
int16_t par16(int16_t row);

// Runs one result of the main menu; false when the inner loop ends (NEW, QUIT).
bool run_action(int16_t r);

// The instrument closed as EXPD/KBD's close does: its directory freed, the
// open state and common slot 3 at 0, the label OPEN, its identity dropped.
void forget_instrument();
