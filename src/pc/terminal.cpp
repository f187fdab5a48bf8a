// Terminal back end: not yet drawn; the PC runs headless.
#include "pc/terminal.h"

namespace pc {

bool term_open(std::string* why) {
    *why = "The terminal back end is not built yet.";
    return false;
}
void term_close() {}
bool term_active() {
    return false;
}
int term_fd() {
    return -1;
}
void term_pump() {}
void term_discard_input() {}
void term_refresh() {}
void term_refresh_soon() {}
void term_suspend() {}
void term_resume() {}

} // namespace pc
