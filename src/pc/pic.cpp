/*
 * Carries a device's interrupt line to a call of its handler. irq_set() latches a rising line as a
 * request; deliver_pending(), run at service points, picks the winner across both chips, marks it
 * in service and calls its vector. The handler's end-of-interrupt command comes back through the
 * ports and clears the in-service bit, which lets equal and lower priorities through again. Both
 * chips live in one shared pair that pic_reset() must set up first.
 */
#include "pc/pic.h"

#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/ports.h"

namespace pc {

namespace {

struct Pic8259 {
    uint8_t irr = 0;    // requests latched
    uint8_t isr = 0;    // in service
    uint8_t imr = 0;    // masked lines
    uint8_t levels = 0; // input lines as the devices drive them
    uint8_t vector_base = 0;
    uint8_t lowest = 7; // line of lowest priority
    int init_step = 0;  // ICW expected next at the data port: 2, 3, 4; 0 none
    bool want_icw4 = false;
    bool read_isr = false; // OCW3: the command port reads ISR, else IRR
};

struct PicPair {
    Pic8259 chip[2];
};

PicPair pics;

constexpr int max_takes_per_point = 256; // a runaway device cannot hang a service point

int line_at(const Pic8259& p, int rank) {
    return (p.lowest + 1 + rank) & 7;
}

// Rank of the in-service line of highest priority; 8 when none is in service.
int top_in_service(const Pic8259& p) {
    for (int rank = 0; rank < 8; ++rank)
        if (p.isr & (1u << line_at(p, rank))) return rank;
    return 8;
}

int request_line(const Pic8259& p, uint8_t requests) {
    uint8_t live = requests & ~p.imr;
    int limit = top_in_service(p);
    for (int rank = 0; rank < limit; ++rank)
        if (live & (1u << line_at(p, rank))) return line_at(p, rank);
    return -1;
}

int slave_request() {
    return request_line(pics.chip[1], pics.chip[1].irr);
}

int master_request() {
    uint8_t req = pics.chip[0].irr;
    if (slave_request() >= 0) req |= 0x04;
    return request_line(pics.chip[0], req);
}

// INTA: moves the request into service and gives the vector.
uint8_t acknowledge(int line) {
    Pic8259& m = pics.chip[0];
    if (line == 2) {
        int s = slave_request();
        if (s >= 0) {
            Pic8259& sl = pics.chip[1];
            sl.irr &= ~(1u << s);
            sl.isr |= 1u << s;
            m.isr |= 0x04;
            return static_cast<uint8_t>(sl.vector_base + s);
        }
    }
    // A line that stays high does not ask again: irq_set() needs a fall and a new rise.
    m.irr &= ~(1u << line);
    m.isr |= 1u << line;
    return static_cast<uint8_t>(m.vector_base + line);
}

void deliver_pending() {
    // The interrupt flag is tested again each turn, as a handler may change it. Requests beyond
    // the limit stay latched for a later point.
    for (int n = 0; n < max_takes_per_point && int_enabled(); ++n) {
        int line = master_request();
        if (line < 0) return;
        int_call(acknowledge(line));
    }
}

void end_of_interrupt(Pic8259& p, int line, bool rotate) {
    if (line < 0) {
        int rank = top_in_service(p);
        if (rank == 8) return;
        line = line_at(p, rank);
    }
    p.isr &= ~(1u << line);
    if (rotate) p.lowest = static_cast<uint8_t>(line);
}

void command_write(Pic8259& p, uint8_t v) {
    // Bit 4 outranks the OCW bits. The mask is cleared too, while the input levels stay, so a line
    // already high needs a new edge.
    if (v & 0x10) { // ICW1
        p.init_step = 2;
        p.want_icw4 = v & 0x01;
        p.imr = p.isr = p.irr = 0;
        p.lowest = 7;
        p.read_isr = false;
        return;
    }
    if (v & 0x08) { // OCW3
        // Bit 1 says that bit 0 counts: 0Ah selects IRR, 0Bh ISR, and 08h leaves the choice alone.
        if (v & 0x02) p.read_isr = v & 0x01;
        return;
    }
    int level = v & 0x07;
    switch (v & 0xE0) { // OCW2
    case 0x20:
        end_of_interrupt(p, -1, false);
        break;
    case 0x60:
        end_of_interrupt(p, level, false);
        break;
    case 0xA0:
        end_of_interrupt(p, -1, true);
        break;
    case 0xE0:
        end_of_interrupt(p, level, true);
        break;
    case 0xC0:
        p.lowest = static_cast<uint8_t>(level);
        break;
    default:
        break; // automatic-EOI rotation and no-ops
    }
}

void data_write(Pic8259& p, uint8_t v) {
    switch (p.init_step) {
    case 2:
        // The low three bits are left for the line number, so 0Dh is stored as 08h.
        p.vector_base = v & 0xF8;
        p.init_step = 3;
        return;
    case 3:
        p.init_step = p.want_icw4 ? 4 : 0;
        return;
    case 4:
        p.init_step = 0;
        return;
    default:
        p.imr = v;
    }
}

void map_chip(int n, uint16_t base) {
    port_map(
        base, 2,
        [n, base](uint16_t port) -> uint8_t {
            const Pic8259& p = pics.chip[n];
            if (port != base) return p.imr;
            return p.read_isr ? p.isr : p.irr;
        },
        [n, base](uint16_t port, uint8_t v) {
            if (port == base)
                command_write(pics.chip[n], v);
            else
                data_write(pics.chip[n], v);
        });
}

} // namespace

void irq_set(int irq, bool level) {
    if (irq < 0 || irq > 15) return;
    Pic8259& p = pics.chip[irq >> 3];
    uint8_t bit = 1u << (irq & 7);
    bool was = p.levels & bit;
    // Masked lines latch as well; the mask is applied in request_line(), so unmasking can release
    // an older request.
    if (level && !was) p.irr |= bit;
    if (!level) p.irr &= ~bit;
    p.levels = level ? (p.levels | bit) : (p.levels & ~bit);
}

uint8_t pic_irr(int chip) {
    return pics.chip[chip & 1].irr;
}
uint8_t pic_isr(int chip) {
    return pics.chip[chip & 1].isr;
}
uint8_t pic_imr(int chip) {
    return pics.chip[chip & 1].imr;
}
int pic_lowest_priority(int chip) {
    return pics.chip[chip & 1].lowest;
}

void pic_reset() {
    pics = PicPair{};
    pics.chip[0].vector_base = 0x08;
    pics.chip[0].imr = 0xB8;
    pics.chip[1].vector_base = 0x70;
    pics.chip[1].imr = 0xFF;
    // Unmapping first keeps repeated resets from piling up ranges on the bus.
    port_unmap(pic_master_cmd, 2);
    port_unmap(pic_slave_cmd, 2);
    map_chip(0, pic_master_cmd);
    map_chip(1, pic_slave_cmd);
    add_service_hook(deliver_pending);
}

} // namespace pc
