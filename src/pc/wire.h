// The one MIDI wire of the PC. Every card's MIDI side is this wire; its far
// end is a peer: the simulated instrument (plugged in by the program's main),
// a Linux MIDI device, a loopback, or nothing. The wire paces bytes like real
// MIDI (31250 baud: 320 microseconds a byte) on the PC's clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

constexpr uint64_t midi_byte_us = 320;

class MidiPeer {
  public:
    virtual ~MidiPeer() = default;
    // A byte from the PC has arrived at the peer at time us (after pacing).
    virtual void on_byte(uint8_t byte, uint64_t us) = 0;
};

// Plug a peer into the wire (nullptr: nothing at the far end).
void wire_attach_peer(MidiPeer* peer);
MidiPeer* wire_peer();
// The peer puts bytes on the wire towards the PC, starting no earlier than
// earliest_us and queued behind what it is already sending.
void wire_peer_send(const uint8_t* data, size_t n, uint64_t earliest_us);
// The PC side: a card hands an output byte to the wire; input bytes reach the
// card through the receiver the card registers.
void wire_pc_send(uint8_t byte);
// A card's transmit side holds `holds` bytes, the one crossing the wire
// included, and takes a byte from the host only while it has room; the wire
// empties it at the MIDI rate. wire_pc_send queues whatever it is given.
bool wire_pc_room(size_t holds);
// A card's status read, which tells the host whether it can take a byte: once
// the host has polled a while (a run of polls), a poll that finds no room lasts
// until the wire takes the next byte (the clock moves there; live, a sleep),
// and the answer is as things stand then.
bool wire_pc_ready(size_t holds);
// Waits, as above, until the wire takes its next byte (at most a byte's time).
void wire_wait_room();
// Runs ev once there is room in a transmit side of `holds` bytes.
void wire_when_room(size_t holds, std::function<void()> ev);
using WireReceiver = void (*)(uint8_t byte);
void wire_set_pc_receiver(WireReceiver r);

// The far end, as pc.cfg's `midi` key names it: "sim" (the attached peer),
// "loop" (every byte comes straight back), "none", or the path of a Linux
// MIDI device (an ALSA raw MIDI file such as /dev/snd/midiC1D0, or a serial
// tty, which is set to 31250 baud). A device that cannot be opened leaves the
// wire as "none" and returns false; wire_error() then says why.
bool wire_configure(const std::string& far_end);
const std::string& wire_error();
std::string wire_kind_name(); // "sim", "loop", "none" or "device"
// Bytes handed to the wire by the PC that have not reached the far end yet.
size_t wire_pending_out();
// The end of the program: a device is closed and given its settings back, and
// the wire is "none" from then on; the simulator and the loop stay.
void wire_close();
// Back to power-on: far end "sim" with no peer, queues empty, device closed.
void wire_reset();

} // namespace pc
