// The instrument's front panel from the PC keyboard, and the operations that
// drive the instrument through the same button messages: one paced press,
// back to Play mode with its channel and program, and the SysEx ID change
// through the panel's SysX ID page.
#pragma once
#include <cstdint>

#include "device/connect.h"
#include "shell/menu.h"

struct mem_obj;
struct param_rec;

constexpr int16_t sysex_change_declined = -75;      // the operator refused the change
constexpr int16_t sysex_change_failed = -78;        // aborted, or the SysX ID page did not come
constexpr int16_t sysex_back_failed = -177;         // refused, and the press back to Play failed
constexpr int16_t sysex_changed_back_failed = -178; // changed, the press back to Play failed

// panel_button_code; the navigation buttons go to push_button negated.
constexpr int16_t btn_p = 16, btn_l = 17, btn_f = 18, btn_r = 19, btn_ctrl_f = 20, btn_u = 21,
                  btn_d = 22, btn_ctrl_u = 23, btn_y = 24, btn_n = 25, btn_ctrl_y = 26,
                  btn_enter = 27, btn_store = 28;
constexpr int16_t panel_last_row = 47;
constexpr int16_t panel_quit_row = 26;

// The panel's menu over tavrop.scr, rows 0 to 47 and the colour row, and the
// code each row sends (negated for navigation; the Q row sends nothing).
extern menu_item panel_menu[panel_last_row + 2];
extern const int16_t panel_code[panel_last_row + 1];

// One value for the whole run: the BIOS tick of the last press sent.
struct PanelState {
    int32_t last_press_time;
};
extern PanelState panel_state;
void front_panel_reset(); // tests

// The panel window; *device_id gets the copy the SysX ID page moved. Returns 0.
int16_t panel(int16_t level, int16_t* device_id, int16_t host_id, mem_obj* object_buffer,
              int16_t obj_size, int16_t bufsize, int16_t thru, uint8_t* device_info,
              param_rec* table);
// One press, more than 4 ticks after the previous one of the run; on the
// SysX ID page only navigation other than ^Y is sent, and Y and N move
// *device_id. 0 sent or refused, -1 Esc while sending.
int16_t push_button(int16_t* device_id, int16_t code, const char* display);
// Brings the instrument to Play mode and reads channel and program from its
// display (both 0 when it did not come). Returns 0.
int16_t display_play(int16_t device_id, int16_t* channel, int16_t* program, char* display,
                     const uint8_t* device_info);
// The instrument's new SysEx ID, or -75 declined, or another negative code
// when the change failed. device_id is read only; the caller stores the result.
int16_t ch_sys_exc(int16_t new_id, const int16_t* device_id, const uint8_t* device_info);
