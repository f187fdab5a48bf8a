// Entry points the shell calls whose own headers are not in the tree yet.
// Each block goes as soon as the subsystem's header lands; pending.cpp holds
// the placeholders that keep the programs linking until then.
#pragma once
#include <cstdint>

struct mem_obj;
struct param_rec;

// Play mode and front panel.
int16_t display_play(int16_t device_id, int16_t* channel, int16_t* program, char* display,
                     uint8_t* device_info);
int16_t panel(int16_t level, int16_t* device_id, int16_t host_id, mem_obj* object_buffer,
              int16_t obj_size, int16_t bufsize, int16_t thru, uint8_t* device_info,
              param_rec* table);
