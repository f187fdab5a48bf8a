// The MIDI port layer: the only road from the rest of the program to MIDI.
// Every operation branches on the interface kind in force and forwards to
// the driver or toolkit that serves it. While common slot 3 is 0 every
// operation but open and close does nothing (put and command report
// success, get reports nothing waiting).
#pragma once
#include <cstdint>

// Interface kinds (parameter row 12).
constexpr int16_t kind_mpu = 0;
constexpr int16_t kind_c1 = 1;
constexpr int16_t kind_midiator = 2;
constexpr int16_t kind_pcmf = 3;
constexpr int16_t kind_mpu_uart = 4;
constexpr int16_t kind_sb1 = 5;
constexpr int16_t kind_sb2 = 6;
constexpr int16_t kind_sbasp16 = 7;
constexpr int16_t kind_media_vision = 8;
constexpr int16_t kind_mpu_polled = 9;

constexpr int16_t c1_buffer_words = 256;
constexpr int pcmf_setup_bytes = 6;

struct MidiPortState {
    int16_t open_kind = 0;
    int16_t err = 0;
    int16_t err2 = 0;
    int16_t receive_on = 0;
    int16_t sb1_toggle = 0;
    int16_t transmit_active = 0;
    int16_t midiator_com = 0;
    int16_t midiator_model = 0;
    int32_t tme = 0;
    int32_t soft_ticks = 0;
    bool c1_open = false; // a successful C1_OPEN is in force
    uint16_t c1_tx_buffer[c1_buffer_words] = {};
    uint16_t c1_rx_buffer[c1_buffer_words] = {};
    uint8_t pcmf_setup[pcmf_setup_bytes] = {0xE2, 0x1F, 0x1F, 0x00, 0x00, 0x80};
};

extern MidiPortState midi_port;
void midi_port_reset(); // start-up state, for tests

int16_t midi_open(int16_t address, int16_t irq, int16_t kind, int16_t sb_address, int16_t sb_irq);
void midi_close();
void midi_io(int16_t on);
int16_t midi_command(int16_t cmd);
void midi_flush();
void midi_reset();
int16_t midi_put(uint8_t byte);
int16_t midi_get(); // a byte, -1 nothing waits, -2 input lost until a flush

// The MIDI layer's error report: the code and text, then a key.
void error(int16_t code, const char* text);
// Tick clock of the MIDI time-outs: BIOS ticks, or a soft clock of cdelay(20)
// steps while the message timing runs on counted loops. Mode 0 starts a wait.
int32_t nbiostime(int16_t mode);
