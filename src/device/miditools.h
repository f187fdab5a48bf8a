// The utility screen's raw MIDI tools: capture MIDI input or load a SysEx
// file and show, print, save or send the bytes; send one program change;
// trace MIDI input as text. They use the MIDI port operations directly (no
// transfer, no framing of their own), so they work with or without an open
// instrument while MIDI is on.
#pragma once
#include <cstdint>

struct param_rec;

// midi_utility modes.
constexpr int16_t mu_capture = 0;
constexpr int16_t mu_load_file = 1;
// The size request of the utility screen: the larger of near and far memory.
constexpr int16_t mu_larger_memory = -2;

// midi_out modes: where the bytes lie.
constexpr int16_t mo_far = 0;
constexpr int16_t mo_near = 1;

// Bytes a buffer figure keeps free of the free memory, and the room the
// capture and the load leave at the buffer's end.
constexpr int32_t memory_margin = 100;
constexpr int32_t buffer_margin = 10;
constexpr int16_t put_tries = 100; // midi_put attempts before a byte is dropped

void midi_utility(int16_t level, int16_t mode, int16_t size_request, const param_rec* table);
// Sends bytes 0 to last, asking first for a pause after each F7. 0, or -1
// when Esc stopped the send.
int16_t midi_out(int16_t mode, const uint8_t* buffer, const uint8_t* far_buffer, int32_t last);
void prog_change(const uint8_t* device_info);
// Decodes MIDI input as text lines until a key. 0.
int16_t tk_itrace();
// A byte within twice the reply time-out: 0 to 255, else -1 (-2 when the last
// poll reported an overrun).
int16_t midigetw();
