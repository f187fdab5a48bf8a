// The one list context of the editor's runs: the Edit, List and Print front
// end, the editor, the lister, the bins and type-84 handlers, the field
// formatters and the audition share it. The record's layout lives with the
// front panel, which keeps one of its own in both editions.
#pragma once
#include "device/list_context.h"

// The shared record.
extern list_context list_ctx;

// Every field 0, nothing to store (tests).
void list_context_reset(list_context* ctx);

// Writes a field's text into the print stream: a bell in it (a formatter's
// "Out of Range\a") sounds on the speaker instead of going into the file.
void print_text(pc::DosFile* f, const char* text);
