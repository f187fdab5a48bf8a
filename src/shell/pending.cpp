// Placeholders for the entry points of pending.h, until each subsystem lands.
// They are weak, show nothing and report failure (or nothing done), so the
// shell's own checks and pop-ups around them run as they will for real: MIDI
// does not open, nothing connects, no object is copied or loaded. Delete each
// one together with its declaration when the real header arrives.
#include "shell/pending.h"

#define PLACEHOLDER __attribute__((weak))

PLACEHOLDER int16_t display_play(int16_t, int16_t* channel, int16_t* program, char*, uint8_t*) {
    *channel = 0;
    *program = 0;
    return 0;
}
PLACEHOLDER int16_t panel(int16_t, int16_t*, int16_t, mem_obj*, int16_t, int16_t, int16_t, uint8_t*,
                          param_rec*) {
    return 0;
}
