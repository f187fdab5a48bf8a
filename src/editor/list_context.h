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
