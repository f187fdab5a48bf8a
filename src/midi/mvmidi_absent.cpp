// No Pro AudioSpectrum on this PC yet: the library cannot be enabled.
#include "midi/mvmidi.h"

int16_t _overflow = 0;
int16_t _MidiInFilter = 0;

int16_t mvMIDIEnable(int16_t) {
    return -1;
}
void mvMIDIDisable() {}
void mvMIDISendByte(int16_t) {}
int16_t mvMIDIGetByte() {
    return -1;
}
