// The shared list context.
#include "editor/list_context.h"

#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/files.h"

// Holds the shared context, resets it, and prints field text with its bells sent to the speaker.
list_context list_ctx;

void list_context_reset(list_context* ctx) {
    std::memset(ctx, 0, sizeof *ctx);
    // It is no_value, not zero, that marks a context with nothing to store.
    ctx->value = no_value;
}

void print_text(pc::DosFile* f, const char* text) {
    std::string kept;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '\a')
            pc::con_putch('\a');
        else
            kept += *p;
    }
    pc::dos_fputs(kept.c_str(), f);
}
