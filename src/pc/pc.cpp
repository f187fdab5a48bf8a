// Starting and resetting the PC.
#include "pc/pc.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/clock_internal.h"
#include "pc/config.h"
#include "pc/console_internal.h"
#include "pc/files.h"
#include "pc/headless_internal.h"
#include "pc/keyboard_internal.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pc_internal.h"
#include "pc/terminal.h"

namespace pc {
namespace {

struct PcState {
    bool headless = true;
};

PcState pcs;

// The fallback "." covers any getcwd() failure, such as a path too long for the 4096-byte buffer.
std::string current_dir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

} // namespace

bool boot_live() {
    pcs.headless = false;
    // The flag must be set before this, because reset() passes it to clock_reset().
    reset();
    cfg_reset();
    cfg_load("pc.cfg");
    files_set_root(current_dir());
    machine_start();
    std::string why;
    // The terminal comes last, so a refusal returns false with the settings loaded and the machine
    // already started.
    if (!term_open(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    return true;
}

void boot_headless(const std::string& host_dir) {
    // The terminal is closed first, in case a live boot came before.
    term_close();
    pcs.headless = true;
    reset();
    cfg_reset();
    cfg_load((host_dir + "/pc.cfg").c_str());
    files_set_root(host_dir);
    machine_start();
}

void reset() {
    machine_reset();
    clock_reset(pcs.headless);
    keyboard_reset();
    headless_reset();
    console_reset();
    memory_reset();
    files_reset();
    program_end_reset();
}

bool is_headless() {
    return pcs.headless;
}

// Changes the flag alone: nothing is reset here, and clock_reset() is handed the new value only at
// the next reset().
void set_headless(bool headless) {
    pcs.headless = headless;
}

void suspend_terminal() {
    term_suspend();
}
void resume_terminal() {
    term_resume();
}

} // namespace pc
