// The MIDI channel assignments held in the Master Table and the program lists
// they point into: what the object write and delete call to keep the
// instrument's channels consistent when programs and program lists change.
#pragma once
#include <cstdint>

// unassign modes.
constexpr int16_t ua_take_off = 1;       // prog: take it off every channel; -prog: put them back
constexpr int16_t ua_list_in_use = -1;   // prog = (list id - 1) * 100: does a channel use the list
constexpr int16_t ua_which_channel = -2; // which channel selects prog (*out)
constexpr int16_t ua_rx_map = -3;        // the Master Table's RxPMap

// Mode 1: 1 done, -1 refused by the operator, -2 no channel selects it; with
// -prog 0 put back. Mode -1: 1 yes, 0 no. Mode -2: the channel entry when one
// selects it, -1 none. Below these, failures.
int16_t unassign(int16_t device_id, int16_t host_id, int16_t mode, int16_t prog,
                 const uint8_t* device_info, int16_t* out);
// Has the 16 channels selected again (0) or asks for a manual soft reset (1).
int16_t dochprg_up_down(int16_t device_id, const uint8_t* device_info);
