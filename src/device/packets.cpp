/*
 * Turns payloads into numbered 7-bit SysEx packets and back, and exchanges the acknowledgements
 * for them. The sender and the receiver each keep a buffer, two ids and a sequence number in the
 * shared packets state, and each must be opened before data can pass. A packet sent moves the
 * sender's number on, a packet accepted moves the receiver's, and acko, nak and wait_ack work out
 * from these numbers which packet they mean.
 */
#include "device/packets.h"

#include "device/sysex.h"
#include "pc/console.h"

#include <cstring>

PacketsState packets;

void packets_reset() {
    packets = PacketsState{};
}

namespace {

constexpr uint8_t maker_id = 0x07;
constexpr int16_t ack_length = 7;

int16_t seq_after(int16_t s) {
    return static_cast<int16_t>((s + 1) % seq_modulo);
}
// Adding seq_modulo first keeps the remainder from going negative: 0 steps back to seq_modulo - 1,
// not to -1.
int16_t seq_before(int16_t s) {
    return static_cast<int16_t>((s + seq_modulo - 1) % seq_modulo);
}

// The caller's buffer brings the settings in its first four bytes, the length low byte first:
// 0x10, 0x02 gives 528. They are copied out because messages later overwrite them. The buffer
// stays the caller's and must last until the side is closed.
int16_t open_side(PacketSide& side, uint8_t* buffer) {
    if (side.open) return -33;
    side.device_id = buffer[0];
    side.host_id = buffer[1];
    side.length = static_cast<int16_t>(buffer[3] * 256 + buffer[2]);
    side.seq = 0;
    side.buffer = buffer;
    side.open = 1;
    return 0;
}

int16_t close_side(PacketSide& side) {
    if (!side.open) return -31;
    side.open = 0;
    side.buffer = nullptr;
    return 0;
}

int16_t query_side(const PacketSide& side, packet_ids* ids, int16_t seq) {
    if (!side.open) return -32;
    ids->device_id = side.device_id;
    ids->host_id = side.host_id;
    ids->seq = seq;
    return 0;
}

// Rotate left by one bit in 16 bits, then add the byte.
uint16_t sum_in(uint16_t ck, uint8_t b) {
    // The rotation makes the sum depend on the order of the bytes. 0x8001 rotates to 0x0003, and
    // adding byte 5 gives 0x0008.
    return static_cast<uint16_t>(((ck << 1) | (ck >> 15)) + b);
}

void fill_short(uint8_t* m, uint8_t type, int16_t to, int16_t from, int16_t seq) {
    m[0] = sx_start;
    m[1] = maker_id;
    m[2] = static_cast<uint8_t>(to);
    m[3] = type;
    m[4] = static_cast<uint8_t>(from);
    m[5] = static_cast<uint8_t>(seq);
    m[6] = sx_end;
}

int16_t build_and_send(const uint8_t* p, int16_t n) {
    PacketSide& s = packets.sender;
    uint8_t* m = s.buffer;
    int16_t c = coded_count(n);
    // The end byte lands at index 10 + c, so length is the highest usable index, not a byte count.
    // Ten payload bytes code to 12 and end at index 22.
    if (c + 10 > s.length) return -10;
    m[0] = sx_start;
    m[1] = maker_id;
    m[2] = static_cast<uint8_t>(s.device_id);
    m[3] = msg_data_packet;
    m[4] = static_cast<uint8_t>(s.host_id);
    m[5] = static_cast<uint8_t>(s.seq);
    m[6] = static_cast<uint8_t>((n & 0x7F80) >> 7);
    m[7] = static_cast<uint8_t>(n & 0x7F);
    uint16_t ck = 0;
    int16_t o = 8;
    for (int16_t g = 0; g < n; g += 7) {
        uint8_t top = 0;
        for (int16_t i = g; i < n && i < g + 7; i++) {
            m[o] = p[i] & 0x7F;
            ck = sum_in(ck, m[o++]);
            // Gathers bit 7 of each byte, the first byte's ending up highest: a last group of
            // three leaves them in bits 2, 1 and 0.
            top = static_cast<uint8_t>((top << 1) | (p[i] >> 7));
        }
        m[o] = top;
        ck = sum_in(ck, m[o++]);
    }
    m[8 + c] = static_cast<uint8_t>((ck & 0x7F00) >> 8);
    m[9 + c] = static_cast<uint8_t>(ck & 0x7F);
    m[10 + c] = sx_end;
    // The number moves on even when the output below fails, so sending the same packet again needs
    // pk_step_back first.
    s.seq = seq_after(s.seq);
    return sys_excl_out(m);
}

int16_t map_receive(int16_t r) {
    switch (r) {
    case sx_timeout:
        return -13;
    case sx_overrun:
        return -14;
    case sx_too_long:
        return -10;
    default:
        return r; // -1 Esc
    }
}

// Decodes c coded bytes of count payload bytes into out, writing at most
// indexes 0 to n; -8 when the payload would pass n, -9 on a checksum error.
int16_t decode(const uint8_t* coded, int16_t c, int16_t count, uint8_t* out, int16_t n) {
    uint16_t ck = 0;
    int16_t stored = 0;
    for (int16_t g = 0; g < c;) {
        int16_t k = count - stored < 7 ? static_cast<int16_t>(count - stored) : 7;
        // Lines up a short group: with k = 3 the first byte's bit moves from 2 to 6, and the shift
        // in the loop brings it to bit 7.
        uint8_t top = static_cast<uint8_t>(coded[g + k] << (7 - k));
        for (int16_t i = 0; i < k; i++) {
            top = static_cast<uint8_t>(top << 1);
            if (stored > n) return -8;
            out[stored++] = static_cast<uint8_t>(coded[g + i] | (top & 0x80));
            ck = sum_in(ck, coded[g + i]);
        }
        ck = sum_in(ck, coded[g + k]);
        g = static_cast<int16_t>(g + k + 1);
    }
    // The sum is complete only after the bytes are stored, so on -9 out already holds the damaged
    // payload.
    if (coded[c] != ((ck & 0x7F00) >> 8) || coded[c + 1] != (ck & 0x7F)) return -9;
    return 0;
}

int16_t receive_packet(uint8_t* out, int16_t n) {
    PacketSide& s = packets.receiver;
    uint8_t* m = s.buffer;
    // Keeps the header of an earlier message from passing the checks below.
    std::memset(m, 0, 6);
    int16_t r = sys_excl_in_exchange(m, static_cast<int16_t>(-s.length));
    // An empty packet also returns -1 (count 0 less 1), so this flag is what tells Esc apart.
    packets.receive_esc = r == sx_esc;
    if (r < 0) return map_receive(r);
    if (m[1] != maker_id) return -2;
    if (m[2] != s.host_id) return -3;
    if (m[3] != msg_data_packet) return -4;
    if (m[4] != s.device_id) return -5;
    if (m[5] != s.seq) return -6;
    int16_t count = static_cast<int16_t>(m[6] * 128 + m[7]);
    int16_t c = coded_count(count);
    // r is the index of the end byte, which is 10 + c in an intact packet.
    if (r - 10 != c) return -7;
    if (int16_t d = decode(m + 8, c, count, out, n); d != 0) return d;
    // Reached only by an accepted packet; after any error the same number is still expected.
    s.seq = seq_after(s.seq);
    return static_cast<int16_t>(count - 1);
}

} // namespace

// One extra byte for each started group of seven: 7 gives 8, 8 gives 10.
int16_t coded_count(int16_t n) {
    return static_cast<int16_t>(n + (n + 6) / 7);
}

int16_t send_bin_data(void* p, int16_t n) {
    PacketSide& s = packets.sender;
    switch (n) {
    case pk_open:
        return open_side(s, static_cast<uint8_t*>(p));
    case pk_close:
        return close_side(s);
    case pk_query:
        // seq is the next number to use, while an answer from the instrument names the packet last
        // sent.
        return query_side(s, static_cast<packet_ids*>(p), seq_before(s.seq));
    case pk_step_back:
        s.seq = seq_before(s.seq);
        return 0;
    default:
        break;
    }
    if (n < 0) return 0;
    if (!s.open) return -20;
    return build_and_send(static_cast<const uint8_t*>(p), n);
}

int16_t get_bin_data(void* buf, int16_t n) {
    PacketSide& s = packets.receiver;
    switch (n) {
    case pk_open:
        return open_side(s, static_cast<uint8_t*>(buf));
    case pk_close:
        return close_side(s);
    case pk_query:
        return query_side(s, static_cast<packet_ids*>(buf), s.seq);
    default:
        break;
    }
    if (n < 0) return 0;
    if (!s.open) return -20;
    return receive_packet(static_cast<uint8_t*>(buf), n);
}

int16_t d_acko(int16_t device_id, int16_t host_id, int16_t seq) {
    uint8_t m[ack_length];
    // seq is the number expected next, so the packet being acknowledged is the one before it.
    fill_short(m, msg_ack, device_id, host_id, seq_before(seq));
    if (sys_excl_out(m) == 0) return 0;
    pc::con_puts("\r\nOPERATOR ABORT during ACK out! \r\n");
    return -1;
}

int16_t acko() {
    packet_ids ids;
    if (get_bin_data(&ids, pk_query) != 0) return -32;
    return d_acko(ids.device_id, ids.host_id, ids.seq);
}

int16_t d_nak(int16_t device_id, int16_t host_id, int16_t seq) {
    uint8_t m[ack_length];
    fill_short(m, msg_nak, device_id, host_id, seq);
    return sys_excl_out(m) == 0 ? 0 : -1;
}

// Mode 0: the expected packet did not arrive intact. Mode -1: the packet just
// taken was refused for its content; the receiver takes its number back so
// that the instrument's resend of it is accepted, and asks for it again.
int16_t nak(int16_t mode) {
    packet_ids ids;
    if (get_bin_data(&ids, pk_query) != 0) return -32;
    if (mode == -1) packets.receiver.seq = ids.seq = seq_before(ids.seq);
    return d_nak(ids.device_id, ids.host_id, ids.seq);
}

int16_t wait_ack() {
    packet_ids ids;
    if (send_bin_data(&ids, pk_query) != 0) return -32;
    return wait_d_ack(ids.device_id, ids.host_id, ids.seq);
}

// All seven bytes are compared: a zero device ID must not end the comparison
// before the sequence number.
int16_t wait_d_ack(int16_t device_id, int16_t host_id, int16_t seq) {
    uint8_t* reply = packets.answer;
    std::memset(reply, 0, ack_limit + 1);
    int16_t r = sys_excl_in_exchange(reply, static_cast<int16_t>(-ack_limit));
    // These codes go back as received, without the mapping that receive_packet applies.
    if (r < 0) return r;
    if (r > ack_length - 1) return -3;
    uint8_t want[ack_length];
    // The ids are swapped because the answer travels from the device to the host.
    fill_short(want, msg_ack, host_id, device_id, seq);
    if (std::memcmp(reply, want, ack_length) == 0) return 0;
    want[3] = msg_nak;
    if (std::memcmp(reply, want, ack_length) == 0) return -5;
    return -4;
}
