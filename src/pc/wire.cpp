/*
 * MIDI bytes are carried between the PC's cards and a chosen far end at the pace of a real cable.
 * Each direction is a lane of bytes stamped with their arrival times, with one clock event armed
 * for the front byte; when it fires, the byte is delivered and the next one armed. Cards check for
 * room in the outgoing lane, wait for it or leave a callback. All of this lives in the single wire
 * object, whose generation number cancels events left over from before a reset.
 */
#include "pc/wire.h"

#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/wire_device.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace pc {

namespace {

enum class FarEnd { sim, loop, none, device };

// Polls of a busy card in a row after which a poll waits for the wire: a
// driver that polls only a few times before it gives up (the Music Feature
// card's put) sees the card busy, as on the PC.
constexpr int card_polls_before_wait = 16;

struct TimedByte {
    uint8_t byte;
    uint64_t at; // when its last bit has crossed the wire
};

// One direction of the wire: bytes in flight, one event armed for the next.
struct Lane {
    std::deque<TimedByte> bytes;
    // When the last byte queued will have crossed; a later byte cannot start before this.
    uint64_t free_at = 0;
    bool armed = false;
};

struct RoomWaiter {
    // The callback runs once fewer than this many bytes are in flight.
    size_t holds;
    std::function<void()> ev;
};

struct Wire {
    FarEnd far = FarEnd::sim;
    MidiPeer* peer = nullptr;
    WireReceiver receiver = nullptr;
    Lane out, in;
    std::vector<RoomWaiter> room_waiters;
    std::string error;
    uint32_t generation = 0; // events armed before a reset are void
};

Wire wire;

void arm(Lane& lane, void (*fire)());

// After a byte has left: the cards waiting for room get it, in order.
void tell_room() {
    for (size_t i = 0; i < wire.room_waiters.size();) {
        // The size is read afresh on each turn because a callback may send and fill the lane
        // again. With 3 bytes left, a waiter for 4 runs and a waiter for 3 stays.
        if (wire.out.bytes.size() >= wire.room_waiters[i].holds) {
            ++i;
            continue;
        }
        // The callback is moved out and its entry erased before it runs, since it may add a waiter
        // and so reallocate the vector. The index stays put, as the next waiter has moved into
        // this place.
        std::function<void()> ev = std::move(wire.room_waiters[i].ev);
        wire.room_waiters.erase(wire.room_waiters.begin() + static_cast<long>(i));
        ev();
    }
}

void fire_in() {
    wire.in.armed = false;
    if (wire.in.bytes.empty()) return;
    uint8_t b = wire.in.bytes.front().byte;
    wire.in.bytes.pop_front();
    if (wire.receiver) wire.receiver(b);
    arm(wire.in, fire_in);
}

void fire_out() {
    wire.out.armed = false;
    if (wire.out.bytes.empty()) return;
    TimedByte tb = wire.out.bytes.front();
    switch (wire.far) {
    case FarEnd::sim:
        if (wire.peer) wire.peer->on_byte(tb.byte, tb.at);
        break;
    case FarEnd::loop: // a cable from MIDI out to MIDI in
        if (wire.receiver) wire.receiver(tb.byte);
        break;
    case FarEnd::device:
        // A byte the device does not take stays at the front and is tried again one byte time
        // later, so the order is kept and no room is reported.
        if (!wire_device_write(tb.byte)) {
            wire.out.bytes.front().at = now_us() + midi_byte_us;
            arm(wire.out, fire_out);
            return;
        }
        break;
    case FarEnd::none:
        break;
    }
    // The byte counts against the room until it is delivered. The check covers a far end whose
    // handling of the byte emptied the lane through wire_reset.
    if (!wire.out.bytes.empty()) wire.out.bytes.pop_front();
    arm(wire.out, fire_out);
    tell_room();
}

void arm(Lane& lane, void (*fire)()) {
    // An armed lane needs nothing more: bytes join at the back, and the event that delivers the
    // front one arms the next.
    if (lane.armed || lane.bytes.empty()) return;
    lane.armed = true;
    uint32_t gen = wire.generation;
    schedule_at(lane.bytes.front().at, [gen, fire] {
        if (gen == wire.generation) fire();
    });
}

void device_hook() {
    static uint64_t last_poll = 0;
    if (wire.far != FarEnd::device) return;
    uint64_t now = now_us();
    // The device is polled at most once per byte time, however often the hook runs.
    if (now - last_poll < midi_byte_us) return;
    last_poll = now;
    wire_device_poll();
}

} // namespace

void wire_attach_peer(MidiPeer* peer) {
    wire.peer = peer;
}
MidiPeer* wire_peer() {
    return wire.peer;
}

void wire_peer_send(const uint8_t* data, size_t n, uint64_t earliest_us) {
    // The first byte starts when the caller allows it, the present has come and the lane is free,
    // whichever is latest. On an idle lane three bytes arrive one, two and three byte times from
    // now.
    uint64_t t = std::max({earliest_us, now_us(), wire.in.free_at});
    for (size_t i = 0; i < n; ++i) {
        t += midi_byte_us;
        wire.in.bytes.push_back({data[i], t});
    }
    if (n) wire.in.free_at = t;
    arm(wire.in, fire_in);
}

// The byte is queued without a check for room; a caller with a limited buffer asks wire_pc_room or
// wire_pc_ready first.
void wire_pc_send(uint8_t byte) {
    uint64_t t = std::max(now_us(), wire.out.free_at) + midi_byte_us;
    wire.out.free_at = t;
    wire.out.bytes.push_back({byte, t});
    arm(wire.out, fire_out);
}

bool wire_pc_room(size_t holds) {
    return wire.out.bytes.size() < holds;
}

bool wire_pc_ready(size_t holds) {
    if (wire_pc_room(holds)) return true;
    // The wait covers the front byte only, so room is checked again afterwards and the answer may
    // still be no.
    if (clock_passive_run() >= card_polls_before_wait) wire_wait_room();
    return wire_pc_room(holds);
}

void wire_wait_room() {
    if (!wire.out.bytes.empty()) clock_wait_event(wire.out.bytes.front().at);
}

// With room already there, the callback runs before this returns. holds must be at least 1,
// because no lane has fewer than 0 bytes and the callback would never run.
void wire_when_room(size_t holds, std::function<void()> ev) {
    if (wire_pc_room(holds)) {
        ev();
        return;
    }
    wire.room_waiters.push_back({holds, std::move(ev)});
}

void wire_set_pc_receiver(WireReceiver r) {
    wire.receiver = r;
}

bool wire_configure(const std::string& far_end) {
    wire_device_close();
    wire.error.clear();
    if (far_end == "sim" || far_end.empty()) {
        wire.far = FarEnd::sim;
    } else if (far_end == "loop") {
        wire.far = FarEnd::loop;
    } else if (far_end == "none") {
        wire.far = FarEnd::none;
    } else {
        // Set before the open, so a failure leaves the wire with no far end and the reason in
        // wire_error.
        wire.far = FarEnd::none;
        if (!wire_device_open(far_end, &wire.error)) return false;
        wire.far = FarEnd::device;
        add_service_hook(device_hook);
    }
    return true;
}

const std::string& wire_error() {
    return wire.error;
}

std::string wire_kind_name() {
    switch (wire.far) {
    case FarEnd::sim:
        return "sim";
    case FarEnd::loop:
        return "loop";
    case FarEnd::device:
        return "device";
    case FarEnd::none:
        break;
    }
    return "none";
}

size_t wire_pending_out() {
    return wire.out.bytes.size();
}

void wire_close() {
    if (wire.far != FarEnd::device) return;
    wire_device_close();
    // Bytes still in flight keep their times and are then dropped, so waiting cards still get
    // their room.
    wire.far = FarEnd::none;
    remove_service_hook(device_hook);
}

void wire_reset() {
    wire_device_close();
    // The count has to survive the clearing: an event armed under generation 3 then finds 4 and
    // does nothing. The peer, the receiver and the waiting callbacks are dropped without being
    // called, and the far end is sim again.
    uint32_t gen = wire.generation;
    wire = Wire{};
    wire.generation = gen + 1;
}

} // namespace pc
