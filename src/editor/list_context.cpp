// The shared list context.
#include "editor/list_context.h"

#include <cstring>

list_context list_ctx;

void list_context_reset(list_context* ctx) {
    std::memset(ctx, 0, sizeof *ctx);
    ctx->value = no_value;
}
