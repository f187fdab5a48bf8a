// Program ends. Every end runs the program's end hooks, then sends what the
// cards took and closes the MIDI wire; on the live PC the terminal is
// restored before the process ends; on the headless PC the end unwinds to the
// test that started the run.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/console.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"
#include "pc/process.h"
#include "pc/terminal.h"

namespace pc {

namespace {

// What the cards and the wire hold goes out within this; a wire whose device
// takes nothing does not keep the program from ending.
constexpr uint64_t output_drain_us = 5'000'000;

// Kept across resets: they belong to modules, not to a run.
std::vector<void (*)()> end_hooks;
bool ending = false;

} // namespace

void add_end_hook(void (*hook)()) {
    if (std::find(end_hooks.begin(), end_hooks.end(), hook) == end_hooks.end())
        end_hooks.push_back(hook);
}

void remove_end_hook(void (*hook)()) {
    end_hooks.erase(std::remove(end_hooks.begin(), end_hooks.end(), hook), end_hooks.end());
}

// A hook that ends the program again (a key wait's Ctrl-Break) does not run
// the hooks twice, and a signal that asks for the end meanwhile waits.
void program_end_run() {
    if (ending) return;
    struct Guard {
        Guard() { ending = true; }
        ~Guard() { ending = false; }
    } guard;
    for (size_t i = 0; i < end_hooks.size(); ++i)
        end_hooks[i]();
    machine_finish_output(output_drain_us);
    // What a printer command was handed goes out at every end of the live
    // program, also the abort and a signal, which skip the exit's close-all.
    if (!is_headless()) end_print_jobs();
}

bool program_ending() {
    return ending;
}

void program_end_reset() {
    ending = false;
}

void dos_exit(int status) {
    program_end_run();
    if (is_headless()) throw ProgramEnd{status};
    term_close_at_end(status);
    std::fflush(nullptr);
    std::exit(status);
}

void program_end_on_signal(int sig) {
    program_end_run();
    term_close();
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);
}

// Open files are not closed, as with the PC's abort; the message goes where
// the PC's standard error goes.
void dos_abort() {
    program_end_run();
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
