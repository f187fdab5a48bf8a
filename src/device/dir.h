// The directory load's calls into the instrument protocol: the request block
// that the main screen fills for inpchain's directory mode, the transfer
// around the load and the per-type directory request. The transfer and
// directory modules of the device layer supply the bodies.
#pragma once
#include <cstdint>

struct chain_link;
struct param_rec;

struct dir_request {
    param_rec* type_rows; // first object-type row of the main table
    int16_t device_id;
    int16_t host_id;       // 69
    int16_t transfer_size; // 256
    int32_t zone_filter;   // Ramzone
};

// 0, or a negative code with the transfer closed again (-1 operator abort).
int16_t xfer_setup(int16_t device_id, int16_t host_id, int16_t size);
int16_t xfer_close();
// A negative type collects without listing; status holds the reply buffer's
// size on entry and is 0 when entries were appended, negative on failure.
// Returns the new (empty) tail.
chain_link* req_dr(int16_t type, int32_t filter, uint8_t* buffer, int16_t* status,
                   chain_link* tail);
