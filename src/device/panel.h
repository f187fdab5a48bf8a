// The instrument's front panel as the object write needs it: changing the
// instrument's SysEx ID through the panel's SysX ID page.
#pragma once
#include <cstdint>

constexpr int16_t sysex_change_declined = -75; // the operator refused the change

// The instrument's new SysEx ID, or -75 declined, or another negative code
// when the change failed. device_id is read only; the caller stores the result.
int16_t ch_sys_exc(int16_t new_id, const int16_t* device_id, const uint8_t* device_info);
