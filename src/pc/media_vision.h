// Stand-in for the Pro AudioSpectrum 16's MIDI port with its resident driver,
// as the Media Vision MIDI library reaches them. While the library has the
// port enabled, every byte from the MIDI wire goes to the library's receive
// routine at interrupt time (held while the CPU's interrupt flag is off), and
// every byte the library sends goes onto the wire, which paces it.
#pragma once
#include <cstdint>

namespace pc {

using MvReceiver = void (*)(uint8_t byte);

void media_vision_install();
void media_vision_remove();
bool media_vision_present(); // the hardware and its resident driver are there

// The library's side.
bool mv_port_enable(MvReceiver receiver); // false when nothing is there
void mv_port_disable();
bool mv_port_enabled();
void mv_port_send(uint8_t byte);

// A byte from the MIDI wire reaches the card's MIDI in.
void media_vision_midi_in(uint8_t byte);

} // namespace pc
