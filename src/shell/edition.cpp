// The running edition; tavro_main sets it before anything else runs.
#include "shell/edition.h"

const edition* the_edition = nullptr;
