// No serial port for a MIDIator on this PC yet: no COM number is accepted.
#include "midi/keymidi.h"

// Like the driver, the port in force is never a COM number other than 1 or 2;
// here it is never the one asked for, 0 included.
int16_t prtmidi(int16_t com) {
    return static_cast<int16_t>(com == 1 ? 2 : 1);
}
void parmidi(int16_t, int16_t) {}
int16_t idmidi(int16_t model) {
    return static_cast<int16_t>(model & 0xFF);
}
void onmidi() {}
void stmidi() {}
void clmidi() {}
void offmidi() {}
int16_t bsymidi() {
    return 0;
}
int16_t sbmidi(int16_t, int16_t) {
    return -1;
}
uint16_t inmidi() {
    return 0;
}
