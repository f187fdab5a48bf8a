// Stand-in for the Yamaha C1's resident MIDI driver (CAPI), reached by
// software interrupt 7Fh. The caller loads `capi_call` with the function and
// its arguments, as the toolkit loads the registers, raises INT 7Fh and reads
// the result back; with no driver loaded the vector does nothing and the
// record comes back as it went. Only port 0 exists. Transmit and receive use
// buffers of 16-bit words that the caller lends while they are open: put
// queues a word, and the driver sends one byte each MIDI byte time onto the
// wire; received bytes go into the receive buffer while it is open (when it
// is full they are dropped). Results: 0 success, else one of the codes below.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint8_t capi_vector = 0x7F;

enum CapiFunction : int16_t {
    capi_id,
    capi_open,
    capi_close,
    capi_tx_open,
    capi_tx_close,
    capi_rx_open,
    capi_rx_close,
    capi_rx_clear,
    capi_put,
    capi_get,      // the byte, or negative when nothing waits
    capi_tx_empty, // non-zero once everything queued has gone out
};

constexpr int16_t capi_not_open = 1;
constexpr int16_t capi_already_open = 2;
constexpr int16_t capi_no_port = 3;
constexpr int16_t capi_bad_buffer = 4;
constexpr int16_t capi_tx_full = 5;

struct CapiCall {
    int16_t function = capi_id;
    int16_t port = 0;
    int16_t args[4] = {};
    uint16_t* buffer = nullptr;
    int16_t words = 0;
    uint16_t word = 0;
    int16_t result = 0;
    const char* id = nullptr; // capi_id: the driver's signature
};

extern CapiCall capi_call;

// Loads the driver (hooks INT 7Fh) or unloads it.
void c1_resident_install();
void c1_resident_remove();
bool c1_resident_present();
// Words in the transmit buffer that have not gone onto the wire yet.
size_t c1_resident_pending_out();

// What the driver holds, for tests.
bool c1_port_open();
bool c1_tx_open();
bool c1_rx_open();
size_t c1_tx_queued();
size_t c1_rx_dropped();

// A byte from the MIDI wire reaches the C1's MIDI in.
void c1_midi_in(uint8_t byte);

} // namespace pc
