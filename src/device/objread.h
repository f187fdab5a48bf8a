// Reading from the instrument: one whole object into a buffer laid out like a
// memory object, or one directory entry, each in a transfer of its own.
#pragma once
#include <cstdint>

#include "device/object_ids.h"

struct mem_obj;

// The object's size (above 0) with the buffer filled; 0 the operator gave up
// in the interactive form (negative type); -1 a request was not sent; -2 no
// valid object (data byte 0, the type letter, is then 0); or the transfer
// opening's code.
int16_t get_ob(int16_t device_id, int16_t host_id, mem_obj* buffer, int16_t bufsize, int16_t type,
               int16_t id, const uint8_t* device_info);
// 0 with the directory entry's payload in buffer; -2 the transfer did not
// open, -3 the request was not sent, -4 no entry in two attempts, -5 the
// transfer did not close.
int16_t dir_req(int16_t device_id, int16_t type, int16_t id, uint8_t* buffer, int16_t size);
