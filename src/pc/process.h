// Program ends and child programs. exit and abort end the process (the
// terminal restored) on the live PC; on the headless PC they unwind to the
// test that started the run with their status.
#pragma once
#include <string>
#include <vector>

namespace pc {

struct ProgramEnd {
    int status;
};

[[noreturn]] void dos_exit(int status);
[[noreturn]] void dos_abort(); // "Abnormal program termination", status 3

// The program's own last words (note-offs for notes still sounding, say),
// run first at every end of the program: exit, abort, the end of Ctrl-Break,
// a fatal signal, a lost terminal. They run in the order added (a hook
// already there is not added twice), with the machine still running. After
// them the PC sends what the cards took, closes the MIDI wire, gives a device
// its settings back and restores the terminal.
void add_end_hook(void (*hook)());
void remove_end_hook(void (*hook)());

// Starts the program that a DOS path names (resolved like any DOS name, ".EXE"
// tried when the name has no extension), waits for it and returns its exit
// status, or -1 when it cannot be started.
int dos_spawn(const char* dos_path, const std::vector<std::string>& args);

} // namespace pc
