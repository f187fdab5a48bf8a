/*
 * Brackets an exchange with a device: input goes on before the UART command and off before the
 * reset, except on a Sound Blaster 1.x.
 */
#include "midi/exchange.h"

#include "midi/midi_port.h"
#include "shell/slots.h"

int16_t interface_kind() {
    return common('r', slot_kind, 0);
}

bool interface_is_sb1() {
    return interface_kind() == kind_sb1;
}

void exchange_input(int16_t on) {
    if (!interface_is_sb1()) midi_io(on);
}

void exchange_begin() {
    exchange_input(1);
    midi_command(midi_uart_mode);
}

void exchange_end() {
    exchange_input(0);
    midi_reset();
}
