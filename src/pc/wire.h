// The one MIDI wire of the PC. Every card's MIDI side is this wire; its far
// end is a peer: the simulated instrument (plugged in by the program's main),
// a Linux MIDI device, a loopback, or nothing. The wire paces bytes like real
// MIDI (31250 baud: 320 microseconds a byte) on the PC's clock.
#pragma once
#include <cstddef>
#include <cstdint>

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
// The peer puts bytes on the wire towards the PC, starting no earlier than
// earliest_us and queued behind what it is already sending.
void wire_peer_send(const uint8_t* data, size_t n, uint64_t earliest_us);
// The PC side: a card hands an output byte to the wire; input bytes reach the
// card through the receiver the card registers.
void wire_pc_send(uint8_t byte);
using WireReceiver = void (*)(uint8_t byte);
void wire_set_pc_receiver(WireReceiver r);

}  // namespace pc
