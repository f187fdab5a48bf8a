#include "pc/interrupts.h"

#include "pc/ports.h"

#include <array>

namespace pc {

namespace {

struct Cpu {
    bool int_flag = true;
    std::array<Vector, 256> vectors;
};

Cpu cpu;

// What the BIOS leaves on an unused hardware line: end the interrupt so the
// controllers are not left with the line in service.
void default_irq_handler(int line) {
    if (line >= 8) port_out(0xA0, 0x20);
    port_out(0x20, 0x20);
}

Vector default_vector(uint8_t n) {
    if (n >= 0x08 && n <= 0x0F) return [n] { default_irq_handler(n - 0x08); };
    if (n >= 0x70 && n <= 0x77) return [n] { default_irq_handler(n - 0x70 + 8); };
    return [] {};
}

// Pending requests are taken here; an sti that finds none only looks, so a
// wait loop around a guarded read can still idle.
void turn_on() {
    if (cpu.int_flag) return;
    cpu.int_flag = true;
    clock_poll_point();
}

} // namespace

void int_disable() {
    cpu.int_flag = false;
}
void int_enable() {
    turn_on();
}
bool int_enabled() {
    return cpu.int_flag;
}

bool int_save_disable() {
    bool was = cpu.int_flag;
    cpu.int_flag = false;
    return was;
}

void int_restore(bool enabled) {
    if (enabled)
        turn_on();
    else
        cpu.int_flag = false;
}

Vector get_vect(uint8_t n) {
    return cpu.vectors[n] ? cpu.vectors[n] : default_vector(n);
}

void set_vect(uint8_t n, Vector handler) {
    cpu.vectors[n] = handler ? std::move(handler) : default_vector(n);
}

void int_call(uint8_t n) {
    bool was = cpu.int_flag;
    cpu.int_flag = false;
    Vector v = get_vect(n); // a copy: a handler may replace its own vector
    v();
    cpu.int_flag = was;
}

void interrupts_reset() {
    cpu.int_flag = true;
    for (int n = 0; n < 256; ++n)
        cpu.vectors[n] = default_vector(static_cast<uint8_t>(n));
}

} // namespace pc
