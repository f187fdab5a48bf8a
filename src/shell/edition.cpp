// The running edition; tavro_main sets it before anything else runs.
#include "shell/edition.h"

const edition* the_edition = nullptr;

void silence_edition() {
    if (the_edition && the_edition->silence) the_edition->silence();
}
