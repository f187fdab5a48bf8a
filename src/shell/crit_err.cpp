// handler, clear_error and print_error.
#include "shell/crit_err.h"
#include "pc/console.h"
#include "pc/files.h"
#include <cstdio>
#include <cstring>

constexpr uint16_t not_disk = 0x8000;

char crit_err_msg[crit_msg_size];

int16_t handler(uint16_t error_word) {
    if (error_word & not_disk)
        std::snprintf(crit_err_msg, sizeof crit_err_msg, "Device error %d\r\n\a",
                      (int)(int16_t)error_word);
    else
        std::snprintf(crit_err_msg, sizeof crit_err_msg, "Disk error, drive %c\r\n\a",
                      'A' + (error_word & 0xFF));
    return 0;
}

// The PC reports a disk by its drive and a device by its code; DOS's error
// word carries them in its low byte, bit 15 set for a device.
static void pc_hook(pc::CritKind kind, int drive_or_device, int) {
    uint16_t word = (uint16_t)(drive_or_device & 0xFF);
    if (kind == pc::CritKind::device) word |= not_disk;
    handler(word);
}

void install_handler() {
    pc::set_critical_error_hook(pc_hook);
}

int16_t clear_error() {
    std::memset(crit_err_msg, 0, sizeof crit_err_msg);
    return 0;
}

int16_t print_error() {
    if (crit_err_msg[0] == '\0') return 0;
    pc::con_printf("%s", crit_err_msg);
    return -2;
}
