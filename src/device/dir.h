// The directory load: the request block that the main screen fills, the load
// of every enabled type in one transfer (device/xfer.h's), and the per-type
// directory request inside it.
#pragma once
#include <cstdint>

#include "device/xfer.h"

struct chain_link;
struct param_rec;

// A zone filter that takes every zone.
constexpr int32_t all_zones_filter = 100000;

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

// The directory of every type whose row is enabled (1 listed as it comes, 2
// quietly), as a chain of obj_dir records; max_len is the reply buffer's size
// (dir_reply_size). Null when nothing came or the load failed (nothing kept).
chain_link* read_directory(const dir_request* req, int16_t max_len);
