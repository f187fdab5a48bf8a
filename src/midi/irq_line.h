// The interrupt line of a card driver: lines 2 to 7 belong to the first
// controller (vector 08h + n, mask port 21h), lines 8 to 15 to the second
// (vector 70h + n - 8, mask port A1h), whose interrupts end with an EOI to
// both controllers.
#pragma once
#include "pc/interrupts.h"

#include <cstdint>

struct IrqLine {
    uint8_t MIDI_LEVEL = 0; // vector in use
    pc::Vector INTIP;       // the vector's previous handler, restored at close
    uint8_t HIGHIRQ = 0;    // the line is on the second controller
    uint16_t PICCMD = 0x20;
    uint16_t PICMSK = 0x21;
    uint8_t IMASK = 0xFF; // only the line's bit clear
    uint8_t HOLDMASK = 0; // the line's mask bit before the open
};

// Only lines 2 to 15 belong to a card; any other would hook a system vector.
bool line_served(int16_t irq);
// Chooses controller, vector and mask, saves the vector's handler and
// installs the driver's, notes the line's mask bit and unmasks the line.
void line_hook(IrqLine& l, int16_t irq, pc::Vector handler);
void line_mask(const IrqLine& l);
// The previous handler back, and the line's mask bit as it was before the
// hook; the other bits as they now are.
void line_release(const IrqLine& l);
void line_eoi(const IrqLine& l);
