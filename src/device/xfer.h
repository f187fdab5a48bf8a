// Transfers: each exchange of object messages runs inside one. xfer_setup
// allocates the packet buffer, opens the packet sender and receiver, readies
// the MIDI interface and runs the handshake; xfer_close undoes it all. One
// transfer at a time.
#pragma once
#include <cstdint>

constexpr int16_t host_id_default = 69;
constexpr int16_t transfer_size = 256;
constexpr int16_t xfer_free_mode = -1;  // the size that only frees the buffer
constexpr int16_t sync_reply_size = 17; // received with limit -15
constexpr int16_t highest_sx_id = 127;
constexpr int16_t xfer_bad_id = -12; // a device or host ID that does not fit 7 bits

struct XferState {
    uint8_t* xfer_buffer = nullptr; // null while no transfer is open
    char transfer_spinner = '.';    // so the first transfer of a run shows ':'
    uint8_t identity_reply[sync_reply_size];
    uint8_t sync_reply[sync_reply_size];
};
extern XferState xfer;
void xfer_reset(); // no transfer, spinner at its start (tests)

// Nominal length L of the buffer for a transfer size (L + 1 bytes are allocated).
int16_t xfer_length(int16_t size);

// 0 open; -5, -6, -7, -12 or the handshake's code, with the transfer closed again.
// size -1 only frees the buffer: 0, or -8 when there is none.
int16_t xfer_setup(int16_t device_id, int16_t host_id, int16_t size);
// 0, or -11 no buffer, -10 sender not open, -9 receiver not open.
int16_t xfer_close();
// 0, -1 Esc while sending, -33 failed four times (the message shown).
int16_t sync_up(int16_t device_id, int16_t host_id, int16_t size);
