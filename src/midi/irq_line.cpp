/*
 * Takes over a card's interrupt line and gives it back; line_hook fills the IrqLine that the other
 * calls read, so it runs first.
 */
#include "midi/irq_line.h"

#include "pc/pic.h"
#include "pc/ports.h"

bool line_served(int16_t irq) {
    return irq >= 2 && irq <= 15;
}

void line_hook(IrqLine& l, int16_t irq, pc::Vector handler) {
    l.HIGHIRQ = irq >= 8;
    int bit = irq & 7;
    l.PICCMD = l.HIGHIRQ ? pc::pic_slave_cmd : pc::pic_master_cmd;
    l.PICMSK = l.HIGHIRQ ? pc::pic_slave_mask : pc::pic_master_mask;
    l.MIDI_LEVEL = static_cast<uint8_t>(l.HIGHIRQ ? 0x70 + bit : 0x08 + bit);
    l.IMASK = static_cast<uint8_t>(~(1u << bit));
    l.INTIP = pc::get_vect(l.MIDI_LEVEL);
    pc::set_vect(l.MIDI_LEVEL, std::move(handler));
    uint8_t mask = pc::port_in(l.PICMSK);
    l.HOLDMASK = mask & static_cast<uint8_t>(~l.IMASK);
    pc::port_out(l.PICMSK, mask & l.IMASK);
}

void line_mask(const IrqLine& l) {
    pc::port_out(l.PICMSK, pc::port_in(l.PICMSK) | static_cast<uint8_t>(~l.IMASK));
}

void line_release(const IrqLine& l) {
    pc::set_vect(l.MIDI_LEVEL, l.INTIP);
    uint8_t mask = pc::port_in(l.PICMSK);
    // This AND can clear the line's bit but not set it, so a line masked before the hook needs
    // line_mask first.
    pc::port_out(l.PICMSK, mask & (l.HOLDMASK | l.IMASK));
}

void line_eoi(const IrqLine& l) {
    pc::port_out(l.PICCMD, 0x20);
    if (l.HIGHIRQ) pc::port_out(pc::pic_master_cmd, 0x20);
}
