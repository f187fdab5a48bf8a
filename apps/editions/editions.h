// The two editions built from the same sources.
#pragma once
#include "app/edition.h"

extern const edition tavro_edition;   // librarian and editor
extern const edition bristan_edition; // librarian only: no editor, no audition
