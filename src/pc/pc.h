// Starting and resetting the PC. A program's main calls boot_live(); tests use
// the headless PC (tests/harness). reset() frees the heaps and the open files.
#pragma once
#include <string>

namespace pc {

// Live PC on the terminal: checks the terminal is at least 80x25, puts it in
// raw mode, reads pc.cfg; the terminal is restored on every exit path.
// Returns false (with a message on stderr) when the terminal will not do.
bool boot_live();
// Headless PC rooted at host_dir, on the virtual clock.
void boot_headless(const std::string& host_dir);
void reset();
bool is_headless();

// The terminal is handed to a child program and taken back.
void suspend_terminal();
void resume_terminal();

} // namespace pc
