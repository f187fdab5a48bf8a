// The machine beneath the program's MIDI drivers: the port bus, the CPU's
// interrupt flag and vectors, the 8259 pair, the cards and the MIDI wire,
// assembled from pc.cfg:
//   midi   = sim | loop | none | <device path>     (default sim)
//   mpu401 = <hex base>,<irq> | <hex base>,none | none   (default 330,2)
//   sblaster = <hex base>,<irq>[,<major>.<minor>] | none  (default none)
//   musicfeature = <hex base>,<irq> | none                (default none)
//   com1, com2 = <hex base>,<irq> | none                  (default none)
//   midiator = <com>,<model> | none                       (default none)
//   c1, mediavision = yes | none                          (default none)
// The defaults match the program's own defaults (MPU-401 at 330h, IRQ 2);
// every other card is absent unless pc.cfg puts it in.
#pragma once
#include "pc/wire.h"

#include <string>

namespace pc {

// Power-on: everything reset, then built from pc.cfg; a peer plugged into the
// wire stays plugged. Called at boot (live or headless) after pc.cfg is read;
// tests call it again after cfg_set.
void machine_start();
// Everything off the bus and back to power-on, wire closed and unplugged.
void machine_reset();

// The end of the program: waits (on the PC's clock) until what the cards and
// the wire hold has reached the far end, at most within_us, then closes the
// wire. A device is given its settings back.
void machine_finish_output(uint64_t within_us);

// A card's MIDI in; every card on the bus hears the one wire.
void machine_add_midi_in(WireReceiver r);

// Parses an `mpu401` value: false for "none" (no card); irq is irq_unwired
// for "<base>,none".
bool parse_card_setting(const std::string& value, uint16_t* base, int* irq);

} // namespace pc
