// The terminal back end of the console and keyboard (ncursesw). Everything
// here is a no-op while the terminal is not open (the headless PC).
#pragma once
#include <cstdint>
#include <string>

namespace pc {

bool term_open(std::string* why); // false with the reason when the terminal will not do
void term_close();                // restores the terminal; safe to call twice
// The end of the program: the terminal restored, then what the program's
// screen said written to the normal screen (see leave_last_words).
void term_close_at_end(int status);
// Set in the environment of a child program, which then leaves no last words.
constexpr const char* child_mark = "TAVRO_PC_CHILD";
bool term_active();
// A signal that asked the program to end (SIGTERM, SIGHUP, SIGQUIT, a lost
// terminal), once, or 0: the PC then ends the program the orderly way.
int term_take_end_signal();
int term_fd();
// When the terminal's input wants decoding again though no byte comes (a
// lone Esc, a modifier that came with a key and is let go), or UINT64_MAX.
uint64_t term_wake_at();   // the fd whose input ends an idle wait, or -1
void term_pump();          // reads what was typed into the BIOS queue
void term_discard_input(); // drops bytes not yet decoded
void term_refresh();       // draws what changed
void term_refresh_soon();  // draws when the last drawing is old enough
void term_suspend();
void term_resume();

} // namespace pc
