// The headless PC's keyboard script. Keys wait in the script until the
// program is idle waiting for input (a blocking key read, or key tests
// repeated with nothing else happening) and are then released one at a time
// into the BIOS queue, so that code that flushes or swallows waiting keys sees
// them as a person would type them. A timed key is put in the queue at its
// virtual time whatever the program is doing. When the script is spent and
// the program has idled longer than any time-out of the system, the run ends
// with ScriptEnd.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

struct ScriptEnd {
    const char* why;
};

// Key codes for script_key_at: an ASCII code, or ext_key(scan).
constexpr int ext_key(int scan) {
    return scan << 8;
}

void script_keys(const std::string& ascii); // one key per byte ("\r" is Enter)
void script_key(int ascii);
void script_ext(int scan);        // an extended key: 0, then the scan code
void script_shift(uint8_t state); // shift-state byte from the next release on
void script_break();              // Ctrl-Break
void script_key_at(uint64_t us, int code);
void script_break_at(uint64_t us); // Ctrl-Break at a virtual time
// The shift-state byte from a virtual time on, whatever the program is doing
// (a modifier pressed or let go while the program only reads the shift state).
void script_shift_at(uint64_t us, uint8_t state);
void script_clear();
int script_pending(); // entries not yet released, timed ones included

// Empty key tests in a row after which a waiting script key is released.
constexpr int script_release_tests = 3;

// Bells rung on the console (the \a control and the speaker) since the reset.
int screen_bells();

} // namespace pc
