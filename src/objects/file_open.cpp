// open_to_read.
#include "objects/file_open.h"

#include "shell/crit_err.h"

int16_t open_to_read(const char* name, pc::DosFile** f) {
    clear_error();
    *f = pc::dos_fopen(name, "rb");
    if (print_error() != -2) return 0;
    if (*f) pc::dos_fclose(*f);
    *f = nullptr;
    return -2;
}
