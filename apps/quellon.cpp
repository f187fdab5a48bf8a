// QUELLON, the printer set-up, on the live PC.
#include "pc/pc.h"
#include "pc/process.h"
#include "quellon/quellon.h"

int main(int argc, char** argv) {
    if (!pc::boot_live()) return 1;
    pc::dos_exit(quellon_main(argc, argv));
}
