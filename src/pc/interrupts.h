// The CPU's interrupt flag and the interrupt vector table. Handlers are plain
// callables; a hardware interrupt is taken only at a service point while the
// flag is set, with the flag cleared for the handler and restored after it, as
// an INT and its IRET would. An sti, or a restore of a saved flag, that turns
// interrupts on is itself a service point: a request that waited is taken
// there.
#pragma once
#include <cstdint>
#include <functional>

namespace pc {

using Vector = std::function<void()>;

void int_disable(); // cli
void int_enable();  // sti
bool int_enabled();
// pushf/cli and popf: the saved flag, then the flag as it was.
bool int_save_disable();
void int_restore(bool enabled);

Vector get_vect(uint8_t n);
void set_vect(uint8_t n, Vector handler);
// Runs vector n as the CPU does for an interrupt: flag cleared for the
// handler, restored after it (also used for software interrupts).
void int_call(uint8_t n);

// Power-on state: flag set, every vector at its default (the hardware lines'
// vectors end the interrupt at the controllers, the others do nothing).
void interrupts_reset();

} // namespace pc
