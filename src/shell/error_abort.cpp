// The fatal end.
#include "shell/error_abort.h"

#include "pc/console.h"
#include "pc/process.h"
#include "shell/keys.h"

namespace {

// Stays null until set_abort_close is called; error_abort then skips the close.
void (*abort_close)() = nullptr;

} // namespace

void set_abort_close(void (*close)()) {
    abort_close = close;
}

void error_abort(const char* msg, const char* name) {
    pc::con_printf("%s %s\r\n\a", msg, name);
    pc::con_puts("Program Will Be ABORTED!! [Any Key]\r\n");
    // Holds the message on the screen until a key is pressed.
    wait_key();
    if (abort_close) abort_close();
    pc::dos_abort();
}
