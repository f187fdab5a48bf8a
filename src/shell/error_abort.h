// The fatal end for a file or table the program cannot do without.
#pragma once

// The message, a key, what the program closes at its end, then abnormal
// termination (status 3).
[[noreturn]] void error_abort(const char* msg, const char* name);
// What error_abort closes before the end (the audition's notes, the MIDI
// interface); the program sets it at start.
void set_abort_close(void (*close)());
