// The Media Vision Pro AudioSpectrum 16 MIDI library and its resident driver.
#pragma once
#include <cstdint>

int16_t mvMIDIEnable(int16_t buffered); // -1 hardware or driver absent
void mvMIDIDisable();
void mvMIDISendByte(int16_t byte);
int16_t mvMIDIGetByte();      // -1 nothing waits
extern int16_t _overflow;     // input bytes the library dropped
extern int16_t _MidiInFilter; // 0 lets every received byte through

void mvmidi_reset(); // start-up state, for tests
