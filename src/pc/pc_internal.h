// Test aid: the PC's two ways of running, without the terminal. The live PC
// without a terminal keeps its real clock and waiting rules, so tests can check
// that its waits sleep.
#pragma once

namespace pc {

void set_headless(bool headless);

// The PC's part of every program end, once per end: the end hooks, then the
// cards' and the wire's output sent (within a few seconds) and the wire
// closed. The terminal is the caller's.
void program_end_run();
void program_end_reset();
bool program_ending();
// A signal asked the program to end: the end of an exit, then the signal's
// own default action.
[[noreturn]] void program_end_on_signal(int sig);

} // namespace pc
