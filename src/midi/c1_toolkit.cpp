// The C1 toolkit: each call loads the driver's call record, as the toolkit
// loads the registers, and raises INT 7Fh. With no resident driver the vector
// does nothing and the preset result comes back: "no driver" for every call,
// nothing waiting for a get, and an empty transmitter, so that no caller
// waits on a driver that is not there.
#include "midi/c1_toolkit.h"

#include "pc/c1_resident.h"
#include "pc/interrupts.h"

namespace {

constexpr int16_t no_driver = -1;

int16_t capi(pc::CapiFunction function, int16_t port, int16_t preset = no_driver) {
    pc::capi_call.function = function;
    pc::capi_call.port = port;
    pc::capi_call.result = preset;
    pc::int_call(pc::capi_vector);
    return pc::capi_call.result;
}

int16_t capi_buffer(pc::CapiFunction function, int16_t port, uint16_t* buffer, int16_t words) {
    pc::capi_call.buffer = buffer;
    pc::capi_call.words = words;
    return capi(function, port);
}

} // namespace

const void* CAPI_ID() {
    pc::capi_call.id = nullptr;
    capi(pc::capi_id, 0);
    return pc::capi_call.id;
}

int16_t C1_OPEN(int16_t a, int16_t b, int16_t c, int16_t d) {
    pc::capi_call.args[0] = a;
    pc::capi_call.args[1] = b;
    pc::capi_call.args[2] = c;
    pc::capi_call.args[3] = d;
    return capi(pc::capi_open, 0);
}

int16_t C1_CLOSE() {
    return capi(pc::capi_close, 0);
}

int16_t C1_TXOPEN(int16_t port, uint16_t* buffer, int16_t words) {
    return capi_buffer(pc::capi_tx_open, port, buffer, words);
}

int16_t C1_TXCLOSE(int16_t port) {
    return capi(pc::capi_tx_close, port);
}

int16_t C1_RXOPEN(int16_t port, uint16_t* buffer, int16_t words) {
    return capi_buffer(pc::capi_rx_open, port, buffer, words);
}

int16_t C1_RXCLOSE(int16_t port) {
    return capi(pc::capi_rx_close, port);
}

int16_t C1_RXCLEAR(int16_t port) {
    return capi(pc::capi_rx_clear, port);
}

int16_t C1_PUTW(int16_t port, uint16_t word) {
    pc::capi_call.word = word;
    return capi(pc::capi_put, port);
}

int16_t C1_GET(int16_t port) {
    return capi(pc::capi_get, port, -1);
}

int16_t C_MIDI_TXEMPTY(int16_t port) {
    return capi(pc::capi_tx_empty, port, 1);
}
