// Writing to and deleting from the instrument, each in a transfer of its own.
#pragma once
#include <cstdint>

// device_id is updated when a Master Table write changes the SysEx ID.
// 0 written; negative codes as the transfer and message routines give them.
int16_t put_ob(int16_t* device_id, int16_t host_id, uint8_t* data, int16_t size, int16_t type,
               int16_t id, const uint8_t* device_info);
// 0 deleted, 1234 deleted with another object now answering to type and id,
// -1 not deleted, or a transfer or message code.
int16_t del_ob(int16_t device_id, int16_t host_id, int16_t type, int16_t id,
               const uint8_t* device_info);
