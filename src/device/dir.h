// The directory load's calls into the instrument protocol: the request block
// that the main screen fills for inpchain's directory mode and the per-type
// directory request, which the device layer's directory module supplies. The
// transfer around the load is device/xfer.h's.
#pragma once
#include <cstdint>

#include "device/xfer.h"

struct chain_link;
struct param_rec;

struct dir_request {
    param_rec* type_rows; // first object-type row of the main table
    int16_t device_id;
    int16_t host_id;       // 69
    int16_t transfer_size; // 256
    int32_t zone_filter;   // Ramzone
};

// A negative type collects without listing; status holds the reply buffer's
// size on entry and is 0 when entries were appended, negative on failure.
// Returns the new (empty) tail.
chain_link* req_dr(int16_t type, int32_t filter, uint8_t* buffer, int16_t* status,
                   chain_link* tail);
