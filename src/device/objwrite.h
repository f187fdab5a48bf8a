// Writing to and deleting from the instrument, each in a transfer of its own,
// with the follow-ups that keep the caches, the program slots, the channel
// assignments and the SysEx ID consistent with what changed.
#pragma once
#include <cstdint>

constexpr int16_t put_declined = -75;     // the operator declined the SysEx ID change
constexpr int16_t delete_shadowed = 1234; // deleted, another object answers to type and id

struct DeleteState {
    int16_t delete_retry_active; // the second delete of a program taken off the channels
};
extern DeleteState delete_state;
void objwrite_reset(); // tests

// device_id is updated when a Master Table write changes the SysEx ID.
// 0 written; -1 refused or the operator's Esc; -75 the SysEx ID change was
// declined (nothing written); -2 the instrument did not create the object; or
// the transfer and message routines' codes. A negative type asks for type and id.
int16_t put_ob(int16_t* device_id, int16_t host_id, uint8_t* data, int16_t size, int16_t type,
               int16_t id, const uint8_t* device_info);
// 0 deleted, 1234 deleted with another object now answering to type and id,
// -1 not deleted (also nothing done in the interactive form), -75 or -99 taking
// a program off the channels failed, or a transfer or message code.
int16_t del_ob(int16_t device_id, int16_t host_id, int16_t type, int16_t id,
               const uint8_t* device_info);
