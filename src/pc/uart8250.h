// Virtual 8250 UARTs for COM1 (3F8h, IRQ 4) and COM2 (2F8h, IRQ 3): receive
// and transmit register (divisor low byte while LCR bit 7 is set), interrupt
// enable (divisor high byte), interrupt identification, line control, modem
// control (DTR, RTS, OUT2 gating the interrupt output), line status, modem
// status (CTS, DSR, RI, DCD with their change bits, cleared when read) and the
// scratch register. The interrupt output follows the usual priorities: line
// status, received data, transmitter empty, modem status. A character leaves
// the transmitter at once and the transmitter is empty again: whatever hangs
// on the port queues it and paces it.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint16_t com1_base = 0x3F8, com2_base = 0x2F8;
constexpr int com1_irq = 4, com2_irq = 3;

// Modem control outputs and modem status inputs.
constexpr uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out2 = 0x08;
constexpr uint8_t msr_cts = 0x10, msr_dsr = 0x20, msr_ri = 0x40, msr_dcd = 0x80;

// What hangs on a serial port: it hears each character sent (its data bits
// and the divisor of the baud rate in force) and every change of the modem
// control lines, and is told when the host has read the receive register.
struct SerialDevice {
    void (*on_char)(uint8_t byte, int data_bits, uint16_t divisor);
    void (*on_modem_control)(uint8_t mcr);
    void (*on_received_taken)();
};

// com is 1 or 2.
void uart_install(int com, uint16_t base, int irq);
void uart_remove(int com);
bool uart_present(int com);
void uart_attach(int com, const SerialDevice* device); // nullptr: nothing on the port

// The device's side of the port.
bool uart_receive(int com, uint8_t byte); // false: the register was still full, its byte lost
bool uart_receive_full(int com);
void uart_set_modem_status(int com, uint8_t lines); // CTS, DSR, RI and DCD
uint8_t uart_modem_control(int com);

void uarts_reset();

} // namespace pc
