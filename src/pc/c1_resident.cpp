#include "pc/c1_resident.h"

#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/ports.h"
#include "pc/wire.h"

namespace pc {

CapiCall capi_call;

namespace {

const char capi_signature[] = "CAPI C1 MIDI DRIVER";
constexpr int full_waits = 1000;     // idle steps a put waits for room before it gives up
constexpr size_t transmit_holds = 2; // the byte going out and one more

// A ring over a buffer the caller lent.
struct WordRing {
    uint16_t* buf = nullptr;
    int size = 0;
    int head = 0;
    int count = 0;
};

struct C1Driver {
    bool present = false;
    bool open = false;
    bool tx_open = false;
    bool rx_open = false;
    bool sending = false; // a send event is armed
    WordRing tx, rx;
    size_t dropped = 0;
    uint32_t generation = 0; // send events armed before a close are void
};

C1Driver c1;

void ring_lend(WordRing& r, uint16_t* buf, int16_t words) {
    r = WordRing{buf, words, 0, 0};
}

void ring_push(WordRing& r, uint16_t w) {
    r.buf[(r.head + r.count) % r.size] = w;
    ++r.count;
}

uint16_t ring_pop(WordRing& r) {
    uint16_t w = r.buf[r.head];
    r.head = (r.head + 1) % r.size;
    --r.count;
    return w;
}

void send_next();

void arm_send() {
    if (c1.sending || c1.tx.count == 0) return;
    c1.sending = true;
    uint32_t gen = c1.generation;
    schedule_at(now_us() + midi_byte_us, [gen] {
        if (gen == c1.generation) send_next();
    });
}

// The transmitter sends the next word once the wire has room for it.
void send_next() {
    c1.sending = false;
    if (!c1.tx_open || c1.tx.count == 0) return;
    if (!wire_pc_room(transmit_holds)) {
        c1.sending = true;
        uint32_t gen = c1.generation;
        wire_when_room(transmit_holds, [gen] {
            if (gen == c1.generation) send_next();
        });
        return;
    }
    wire_pc_send(static_cast<uint8_t>(ring_pop(c1.tx) & 0xFF));
    arm_send();
}

// What is still queued goes onto the wire, which paces it.
void close_tx() {
    while (c1.tx.count > 0)
        wire_pc_send(static_cast<uint8_t>(ring_pop(c1.tx) & 0xFF));
    c1.tx_open = false;
    ++c1.generation;
    c1.sending = false;
}

bool valid_buffer(const CapiCall& c) {
    return c.buffer != nullptr && c.words > 0;
}

int16_t tx_open(const CapiCall& c) {
    if (!valid_buffer(c)) return capi_bad_buffer;
    if (c1.tx_open) return capi_already_open;
    ring_lend(c1.tx, c.buffer, c.words);
    c1.tx_open = true;
    return 0;
}

int16_t rx_open(const CapiCall& c) {
    if (!valid_buffer(c)) return capi_bad_buffer;
    ring_lend(c1.rx, c.buffer, c.words); // opening again lends the buffer anew
    c1.rx_open = true;
    return 0;
}

// A full transmit buffer empties at MIDI speed: the put waits for room.
int16_t put(uint16_t w) {
    if (!c1.tx_open) return capi_not_open;
    for (int n = 0; n < full_waits && c1.tx.count >= c1.tx.size; ++n)
        idle_wait();
    if (c1.tx.count >= c1.tx.size) return capi_tx_full;
    ring_push(c1.tx, w);
    arm_send();
    return 0;
}

int16_t tx_empty() {
    if (!c1.tx_open || c1.tx.count == 0) return 1;
    idle_wait(); // a caller polls this until the queue is gone: let it go
    return c1.tx.count == 0 ? 1 : 0;
}

// A word taken from the receive buffer is work done for the PC's clock.
int16_t get() {
    if (!c1.rx_open || c1.rx.count == 0) return -1;
    int16_t b = static_cast<int16_t>(ring_pop(c1.rx) & 0xFF);
    byte_taken();
    return b;
}

int16_t port_call(const CapiCall& c) {
    if (c.port != 0) return capi_no_port;
    switch (c.function) {
    case capi_tx_open:
        return tx_open(c);
    case capi_tx_close:
        if (!c1.tx_open) return capi_not_open;
        close_tx();
        return 0;
    case capi_rx_open:
        return rx_open(c);
    case capi_rx_close:
        if (!c1.rx_open) return capi_not_open;
        c1.rx_open = false;
        return 0;
    case capi_rx_clear:
        c1.rx.head = c1.rx.count = 0;
        return 0;
    case capi_put:
        return put(c.word);
    case capi_get:
        return get();
    case capi_tx_empty:
        return tx_empty();
    default:
        return capi_no_port;
    }
}

int16_t driver_call(CapiCall& c) {
    switch (c.function) {
    case capi_id:
        c.id = capi_signature;
        return 0;
    case capi_open:
        if (c1.open) return capi_already_open;
        c1.open = true;
        return 0;
    case capi_close:
        if (!c1.open) return capi_not_open;
        if (c1.tx_open) close_tx();
        c1.rx_open = false;
        c1.open = false;
        return 0;
    default:
        if (!c1.open) return c.function == capi_get ? -1 : capi_not_open;
        return port_call(c);
    }
}

void capi_entry() {
    capi_call.result = driver_call(capi_call);
}

} // namespace

void c1_resident_install() {
    c1_resident_remove();
    uint32_t gen = c1.generation;
    c1 = C1Driver{};
    c1.generation = gen + 1;
    c1.present = true;
    set_vect(capi_vector, capi_entry);
}

void c1_resident_remove() {
    if (!c1.present) return;
    set_vect(capi_vector, nullptr);
    c1.present = false;
    c1.open = c1.tx_open = c1.rx_open = false;
    ++c1.generation;
}

size_t c1_resident_pending_out() {
    return c1.tx_open ? static_cast<size_t>(c1.tx.count) : 0;
}

bool c1_resident_present() {
    return c1.present;
}
bool c1_port_open() {
    return c1.open;
}
bool c1_tx_open() {
    return c1.tx_open;
}
bool c1_rx_open() {
    return c1.rx_open;
}
size_t c1_tx_queued() {
    return static_cast<size_t>(c1.tx.count);
}
size_t c1_rx_dropped() {
    return c1.dropped;
}

void c1_midi_in(uint8_t byte) {
    if (!c1.present || !c1.rx_open) return;
    if (c1.rx.count >= c1.rx.size) {
        ++c1.dropped;
        return;
    }
    ring_push(c1.rx, byte);
}

} // namespace pc
