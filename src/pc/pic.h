// The master and slave 8259 interrupt controllers: ports 20h/21h and A0h/A1h.
// IRQ 0-7 are the master's inputs, IRQ 8-15 the slave's; the slave's output
// is cascaded into master input 2, which also carries the bus's IRQ 2. A
// request is latched on the rising edge of its line and dropped if the line
// falls before the CPU takes it; the CPU takes the highest-priority unmasked
// request that no line in service of equal or higher priority holds off, at
// service points while its interrupt flag is set. Vectors are 08h+n for the
// master and 70h+(n-8) for the slave unless reprogrammed with ICW2.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint16_t pic_master_cmd = 0x20, pic_master_mask = 0x21;
constexpr uint16_t pic_slave_cmd = 0xA0, pic_slave_mask = 0xA1;

// A device drives interrupt line irq (0 to 15) high or low.
void irq_set(int irq, bool level);

// Register views for tests: chip 0 master, 1 slave.
uint8_t pic_irr(int chip);
uint8_t pic_isr(int chip);
uint8_t pic_imr(int chip);
int pic_lowest_priority(int chip);

// Power-on state (the BIOS's masks: master B8h, slave FFh); maps the ports
// and hooks delivery into the service points.
void pic_reset();

} // namespace pc
