// What the host sends and reads, built by hand for the instrument's tests.
#pragma once
#include "sim/codec.h"
#include "sim/instrument.h"

#include <cstdint>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t host = 0x45;

// Feeds a message to the instrument byte by byte at wire pace from us.
inline uint64_t feed(sim::Instrument& inst, const Bytes& m, uint64_t us = 0) {
    for (uint8_t b : m) {
        // One MIDI byte is ten bits at 31250 baud, which takes 320 us. The returned time is that
        // of the last byte; passing it to the next call keeps the clock moving forward.
        us += 320;
        inst.on_byte(b, us);
    }
    return us;
}

inline Bytes packet(uint8_t dev, uint8_t src, uint8_t seq, const Bytes& payload) {
    size_t c = sim::coded_length(payload.size());
    // Eight header bytes, two checksum bytes and the closing 0xF7 make the 11. The count holds the
    // payload length before coding, split into seven-bit halves: 300 becomes 2 and 44. The
    // checksum covers the coded bytes only, not the header.
    Bytes m(c + 11);
    m[0] = 0xF0;
    m[1] = 0x07;
    m[2] = dev;
    m[3] = 0x7C;
    m[4] = src;
    m[5] = seq;
    m[6] = static_cast<uint8_t>((payload.size() >> 7) & 0x7F);
    m[7] = payload.size() & 0x7F;
    sim::encode_groups(payload.data(), payload.size(), m.data() + 8);
    uint16_t ck = sim::packet_checksum(m.data() + 8, c);
    m[8 + c] = (ck >> 8) & 0x7F;
    m[9 + c] = ck & 0x7F;
    m[10 + c] = 0xF7;
    return m;
}

inline Bytes host_packet(uint8_t seq, const Bytes& payload, uint8_t dev = 0) {
    return packet(dev, host, seq, payload);
}

// The payload of a packet from the instrument (empty when it is not one).
inline Bytes payload_of(const Bytes& m) {
    // The checksum is not looked at, so a packet changed by a fault knob still decodes.
    if (m.size() < 11 || m[3] != 0x7C) return {};
    size_t n = static_cast<size_t>(m[6]) << 7 | m[7];
    Bytes p(n);
    sim::decode_groups(m.data() + 8, n, p.data());
    return p;
}

inline Bytes ack(uint8_t seq, uint8_t dev = 0) {
    return {0xF0, 0x07, dev, 0x7E, host, seq, 0xF7};
}
inline Bytes nak(uint8_t seq, uint8_t dev = 0) {
    return {0xF0, 0x07, dev, 0x7F, host, seq, 0xF7};
}
// The instrument's answers have the two IDs swapped: the host comes first as the receiver, the
// device second as the sender.
inline Bytes reply_ack(uint8_t seq, uint8_t dev = 0) {
    return {0xF0, 0x07, host, 0x7E, dev, seq, 0xF7};
}
inline Bytes reply_nak(uint8_t seq, uint8_t dev = 0) {
    return {0xF0, 0x07, host, 0x7F, dev, seq, 0xF7};
}

// Types 0 and 8 stop after 4 bytes and ignore length and offset, type 4 adds the length for 8
// bytes, and the others add both for 12. The caller appends the data of a type 6 write.
inline Bytes request(uint8_t type, uint8_t obj, uint8_t id, uint32_t length = 0,
                     uint32_t offset = 0) {
    Bytes r{0x64, type, obj, id};
    if (type == 0 || type == 8) return r;
    for (int s = 24; s >= 0; s -= 8)
        r.push_back(static_cast<uint8_t>(length >> s));
    if (type == 4) return r;
    for (int s = 24; s >= 0; s -= 8)
        r.push_back(static_cast<uint8_t>(offset >> s));
    return r;
}

// Needs four bytes from at on; there is no range check.
inline uint32_t be32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

} // namespace simtest
