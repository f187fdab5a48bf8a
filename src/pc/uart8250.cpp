/*
 * Two serial ports are modelled as sets of registers behind I/O port handlers. The program's port
 * accesses arrive in read_reg and write_reg, while the device on the port comes in through
 * uart_receive and uart_set_modem_status. Both sides change flags in the shared uarts array, and
 * update_line then derives the interrupt output from those flags. Code that changes a flag, an
 * enable bit or OUT2 therefore has to be followed by update_line, or the interrupt line goes
 * stale.
 */
#include "pc/uart8250.h"

#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/ports.h"

namespace pc {

namespace {

constexpr uint16_t port_span = 8;
constexpr uint8_t lcr_dlab = 0x80;
constexpr uint8_t ier_received = 0x01, ier_transmit = 0x02, ier_line = 0x04, ier_modem = 0x08;
constexpr uint8_t lsr_data = 0x01, lsr_overrun = 0x02, lsr_empty = 0x60; // THRE and TEMT
constexpr uint8_t iir_none = 0x01, iir_line = 0x06, iir_received = 0x04, iir_transmit = 0x02,
                  iir_modem = 0x00;

struct Uart {
    bool present = false;
    uint16_t base = 0;
    int irq = irq_unwired;
    uint8_t rbr = 0;
    uint8_t ier = 0;
    uint8_t lcr = 0;
    uint8_t mcr = 0;
    uint8_t scratch = 0;
    uint16_t divisor = 12; // 9600 baud
    bool data_ready = false;
    bool overrun = false;
    // Latched apart from the line status, which reports the transmitter as empty at all times. It
    // is cleared by reading the interrupt identification that reports it, or while a character is
    // being sent.
    bool transmit_int = false;
    uint8_t lines = 0; // modem status inputs
    uint8_t deltas = 0;
    // The level last given to irq_set, so that only changes are passed on.
    bool line_high = false;
    const SerialDevice* device = nullptr;
};

Uart uarts[2];

Uart* uart_of(int com) {
    return com == 1 || com == 2 ? &uarts[com - 1] : nullptr;
}

// The order of the tests is the priority. A modem status interrupt is identified by 0, so callers
// must compare with iir_none (1) and not test for zero.
uint8_t pending(const Uart& u) {
    if ((u.ier & ier_line) && u.overrun) return iir_line;
    if ((u.ier & ier_received) && u.data_ready) return iir_received;
    if ((u.ier & ier_transmit) && u.transmit_int) return iir_transmit;
    if ((u.ier & ier_modem) && u.deltas) return iir_modem;
    return iir_none;
}

void update_line(Uart& u) {
    // With OUT2 off or no IRQ wired the output stays low, though the causes remain latched and
    // raise it once OUT2 is set.
    bool high = (u.mcr & mcr_out2) && pending(u) != iir_none && u.irq != irq_unwired;
    if (high == u.line_high) return;
    u.line_high = high;
    irq_set(u.irq, high);
}

int data_bits(const Uart& u) {
    return 5 + (u.lcr & 3);
}

void transmit(Uart& u, uint8_t v) {
    u.transmit_int = false;
    // LCR bits 0-1 of 2 give 7 data bits and the mask 0x7F, so 0xC1 is sent as 0x41.
    uint8_t framed = static_cast<uint8_t>(v & ((1u << data_bits(u)) - 1));
    if (u.device && u.device->on_char) u.device->on_char(framed, data_bits(u), u.divisor);
    u.transmit_int = true; // the character has left: the transmitter is empty again
}

uint8_t read_reg(Uart& u, int reg) {
    switch (reg) {
    case 0: {
        if (u.lcr & lcr_dlab) return static_cast<uint8_t>(u.divisor & 0xFF);
        // The byte is copied and the register marked empty before the device is told, so a device
        // that delivers its next byte from the callback neither changes the value returned nor
        // causes an overrun.
        uint8_t v = u.rbr;
        u.data_ready = false;
        if (u.device && u.device->on_received_taken) u.device->on_received_taken();
        return v;
    }
    case 1:
        return (u.lcr & lcr_dlab) ? static_cast<uint8_t>(u.divisor >> 8) : u.ier;
    case 2: {
        uint8_t id = pending(u);
        // Reading clears the transmitter interrupt only when it is the one reported; behind a
        // received byte it stays pending for a later read.
        if (id == iir_transmit) u.transmit_int = false;
        return id;
    }
    case 3:
        return u.lcr;
    case 4:
        return u.mcr;
    case 5: {
        uint8_t v = static_cast<uint8_t>(lsr_empty | (u.data_ready ? lsr_data : 0) |
                                         (u.overrun ? lsr_overrun : 0));
        u.overrun = false;
        return v;
    }
    case 6: {
        // The inputs hold bits 4-7 and the change bits 0-3, so the two never overlap.
        uint8_t v = static_cast<uint8_t>(u.lines | u.deltas);
        u.deltas = 0;
        return v;
    }
    default:
        return u.scratch;
    }
}

void write_reg(Uart& u, int reg, uint8_t v) {
    switch (reg) {
    case 0:
        if (u.lcr & lcr_dlab)
            u.divisor = static_cast<uint16_t>((u.divisor & 0xFF00) | v);
        else
            transmit(u, v);
        break;
    case 1:
        if (u.lcr & lcr_dlab) {
            // Each half is replaced on its own: 0x0C to register 0 and 0x00 to register 1 give 12.
            u.divisor = static_cast<uint16_t>((u.divisor & 0x00FF) | v << 8);
        } else {
            // Enabling the transmitter interrupt with the transmitter empty raises it.
            if ((v & ier_transmit) && !(u.ier & ier_transmit)) u.transmit_int = true;
            u.ier = v & 0x0F;
        }
        break;
    case 3:
        u.lcr = v;
        break;
    case 4: {
        uint8_t old = u.mcr;
        u.mcr = v & 0x1F;
        // The new value is stored first, so uart_modem_control already returns it during the
        // callback. A change of OUT2 alone is not reported to the device.
        if (((old ^ u.mcr) & (mcr_dtr | mcr_rts)) && u.device && u.device->on_modem_control)
            u.device->on_modem_control(u.mcr);
        break;
    }
    case 7:
        u.scratch = v;
        break;
    // Writes to registers 2, 5 and 6 are ignored.
    default:
        break;
    }
}

void map_uart(int com) {
    Uart& u = uarts[com - 1];
    port_map(
        u.base, port_span,
        [com](uint16_t port) {
            Uart& x = uarts[com - 1];
            uint8_t v = read_reg(x, port - x.base);
            // Reads need this too, since taking a byte or reading a status register can remove the
            // cause of the interrupt.
            update_line(x);
            return v;
        },
        [com](uint16_t port, uint8_t v) {
            Uart& x = uarts[com - 1];
            write_reg(x, port - x.base, v);
            update_line(x);
        });
}

} // namespace

void uart_install(int com, uint16_t base, int irq) {
    Uart* u = uart_of(com);
    if (!u) return;
    uart_remove(com);
    // The attached device outlives a reinstall; the other state returns to its defaults.
    const SerialDevice* device = u->device;
    *u = Uart{};
    u->device = device;
    u->present = true;
    u->base = base;
    u->irq = irq;
    map_uart(com);
}

void uart_remove(int com) {
    Uart* u = uart_of(com);
    if (!u || !u->present) return;
    // Clearing OUT2 makes update_line drop a raised IRQ before the port goes away.
    u->mcr = 0;
    update_line(*u);
    port_unmap(u->base, port_span);
    u->present = false;
}

bool uart_present(int com) {
    Uart* u = uart_of(com);
    return u && u->present;
}

// The pointer is kept, not a copy, so the device must live as long as it is attached. It may be
// attached before the port is installed.
void uart_attach(int com, const SerialDevice* device) {
    if (Uart* u = uart_of(com)) u->device = device;
}

bool uart_receive(int com, uint8_t byte) {
    Uart* u = uart_of(com);
    if (!u || !u->present) return false;
    bool lost = u->data_ready;
    if (lost) u->overrun = true;
    // The new byte replaces an unread one even on an overrun, so the reader gets the latest byte
    // and the overrun flag.
    u->rbr = static_cast<uint8_t>(byte & ((1u << data_bits(*u)) - 1));
    u->data_ready = true;
    update_line(*u);
    return !lost;
}

bool uart_receive_full(int com) {
    Uart* u = uart_of(com);
    return u && u->present && u->data_ready;
}

void uart_set_modem_status(int com, uint8_t lines) {
    Uart* u = uart_of(com);
    if (!u) return;
    lines &= 0xF0;
    // Going from RI (0x40) to CTS (0x10) changes 0x50 and sets the change bits 0x01 and 0x04. They
    // add up until the modem status is read.
    uint8_t changed = u->lines ^ lines;
    if (changed & msr_cts) u->deltas |= 0x01;
    if (changed & msr_dsr) u->deltas |= 0x02;
    if ((u->lines & msr_ri) && !(lines & msr_ri)) u->deltas |= 0x04; // trailing edge of RI
    if (changed & msr_dcd) u->deltas |= 0x08;
    u->lines = lines;
    if (u->present) update_line(*u);
}

uint8_t uart_modem_control(int com) {
    Uart* u = uart_of(com);
    return u ? u->mcr : 0;
}

void uarts_reset() {
    // Removal comes first, while base and irq are still known, to lower the IRQ and unmap the
    // ports. Unlike a reinstall, the reset also forgets the devices.
    uart_remove(1);
    uart_remove(2);
    uarts[0] = Uart{};
    uarts[1] = Uart{};
}

} // namespace pc
