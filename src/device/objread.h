// Reading from the instrument: one whole object into a buffer laid out like a
// memory object, in a transfer of its own.
#pragma once
#include <cstdint>

struct mem_obj;

// The object's size (above 0) with the buffer filled; 0 the operator gave up
// in the interactive form (negative type); -1 a request was not sent; -2 no
// valid object; or the transfer opening's code.
int16_t get_ob(int16_t device_id, int16_t host_id, mem_obj* buffer, int16_t bufsize, int16_t type,
               int16_t id, const uint8_t* device_info);
