// Program ends. On the live PC the terminal is restored before the process
// ends; on the headless PC the end unwinds to the test that started the run.
#include <cstdio>
#include <cstdlib>

#include "pc/console.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "pc/terminal.h"

namespace pc {

void dos_exit(int status) {
    if (is_headless()) throw ProgramEnd{status};
    term_close_at_end(status);
    std::fflush(nullptr);
    std::exit(status);
}

// Open files are not closed, as with the PC's abort; the message goes where
// the PC's standard error goes.
void dos_abort() {
    if (is_headless()) {
        con_puts("Abnormal program termination\r\n");
        throw ProgramEnd{3};
    }
    term_close_at_end(3);
    std::fputs("Abnormal program termination\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace pc
