// The PC's printers. PRN is LPT1 unless pc.cfg says otherwise; a printer
// mapped to a file is appended to, one mapped to a command gets one job per
// run of output (see files_internal.h).
#pragma once
#include <cstdint>

namespace pc {

// BIOS printer status of printer port n (0 = LPT1): bit 7 not busy, 5 out of
// paper, 4 selected, 3 I/O error, 0 time-out. A file or pipe counts as ready (90h).
uint8_t bios_printer_status(int port);
// Test knob: the status the next queries return; -1 goes back to the real one.
void set_printer_status(int port, int status);
void printer_reset(); // drops the overrides

} // namespace pc
