// The Media Vision MIDI library: received bytes come from the resident
// driver at interrupt time into the library's own buffer; what does not fit
// is dropped and counted in `_overflow`, which stops at its largest value
// rather than wrap. `_MidiInFilter` not 0 keeps out the real-time bytes
// (F8h to FFh).
#include "midi/mvmidi.h"

#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/media_vision.h"
#include "pc/ports.h"

#include <cstdint>

int16_t _overflow = 0;
int16_t _MidiInFilter = 0;

namespace {

constexpr int mv_buffer_bytes = 512;

struct MvLibrary {
    bool enabled = false;
    uint8_t buffer[mv_buffer_bytes] = {};
    int head = 0;
    int count = 0;
};

MvLibrary mvlib;

void mv_receive(uint8_t byte) {
    if (_MidiInFilter != 0 && byte >= 0xF8) return;
    if (mvlib.count >= mv_buffer_bytes) {
        if (_overflow < INT16_MAX) ++_overflow;
        return;
    }
    mvlib.buffer[(mvlib.head + mvlib.count) % mv_buffer_bytes] = byte;
    ++mvlib.count;
}

} // namespace

void mvmidi_reset() {
    if (mvlib.enabled) pc::mv_port_disable();
    mvlib = MvLibrary{};
    _overflow = 0;
    _MidiInFilter = 0;
}

int16_t mvMIDIEnable(int16_t) {
    mvlib.head = mvlib.count = 0;
    if (!pc::mv_port_enable(mv_receive)) return -1;
    mvlib.enabled = true;
    return 0;
}

void mvMIDIDisable() {
    if (!mvlib.enabled) return;
    pc::mv_port_disable();
    mvlib.enabled = false;
}

void mvMIDISendByte(int16_t byte) {
    if (mvlib.enabled) pc::mv_port_send(static_cast<uint8_t>(byte));
}

// The buffer is shared with the receive routine: each look is a poll.
int16_t mvMIDIGetByte() {
    pc::shared_look();
    if (!mvlib.enabled || mvlib.count == 0) return -1;
    bool f = pc::int_save_disable();
    uint8_t b = mvlib.buffer[mvlib.head];
    mvlib.head = (mvlib.head + 1) % mv_buffer_bytes;
    --mvlib.count;
    pc::byte_taken();
    pc::int_restore(f);
    return b;
}
