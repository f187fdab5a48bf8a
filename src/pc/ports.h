// The PC's I/O port bus. Devices (the interrupt controllers, the MIDI cards)
// map ranges of ports; a read of a port nobody answers gives FFh, a write to
// one goes nowhere. Every access is a service point, so that time passes and
// pending interrupts are taken as they would be between two IN/OUT
// instructions: a write is activity; a read is a device poll.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

using PortRead = std::function<uint8_t(uint16_t port)>;
using PortWrite = std::function<void(uint16_t port, uint8_t value)>;
// A device answers the ports first..first+count-1; a later mapping of the
// same ports hides an earlier one until it is unmapped.
void port_map(uint16_t first, uint16_t count, PortRead in, PortWrite out);
void port_unmap(uint16_t first, uint16_t count);
bool port_mapped(uint16_t port);

// Test aid: every port written while the trace is on, in order.
struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortAccess&) const = default;
};
void port_trace(bool on);
const std::vector<PortAccess>& port_writes();

void ports_reset(); // unmaps everything and clears the trace

// A device poll that only looks (a port read, an sti with nothing to take):
// charged and serviced like a service point. It counts as activity for the
// keyboard script (key tests around it are not idle and release no key) while
// keeping a run of passive polls going, so that a wait loop of key tests, port
// polls and tick reads still sleeps on the live PC.
void clock_poll_point();
// A byte taken from a buffer shared with an interrupt handler (a receive
// ring): work done, a full service point. Key tests around it are neither
// idle nor, with the script spent, a wait, so a long reply is read at the
// wire's pace; a take that finds nothing is only a look.
void clock_take_point();

// The drivers' names for the two, at the data they share with an interrupt
// handler (a receive ring or buffer, its count, a busy flag). A look at it,
// whatever it finds: a device poll, as a port read is.
inline void shared_look() {
    clock_poll_point();
}
// A byte taken from it: work done.
inline void byte_taken() {
    clock_take_point();
}

} // namespace pc
