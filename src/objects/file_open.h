// Opening a file for reading inside the critical-error bracket, as the object
// and SysEx file commands do before they read or overwrite one.
#pragma once
#include <cstdint>
#include "pc/files.h"

// -2 after a recorded critical error (nothing left open), else 0 with the
// file, or null, in *f.
int16_t open_to_read(const char* name, pc::DosFile** f);
