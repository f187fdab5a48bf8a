// Test aid: the PC's two ways of running, without the terminal. The live PC
// without a terminal keeps its real clock and waiting rules, so tests can check
// that its waits sleep.
#pragma once

namespace pc {

void set_headless(bool headless);

} // namespace pc
