// MADRIGO, the song converter, on the live PC.
#include "madrigo/madrigo.h"
#include "pc/pc.h"
#include "pc/process.h"

int main(int argc, char** argv) {
    if (!pc::boot_live()) return 1;
    pc::dos_exit(madrigo_main(argc, argv));
}
