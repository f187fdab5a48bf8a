#include "sim/instrument.h"

#include "sim/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace sim {

namespace {

constexpr uint8_t sx_start = 0xF0, sx_end = 0xF7;
constexpr uint8_t maker_id = 0x07;
constexpr uint8_t msg_packet = 0x7C, msg_ack = 0x7E, msg_nak = 0x7F;
constexpr uint8_t msg_sync_first = 0x78, msg_sync_last = 0x7B;
constexpr size_t sync_length = 10;
constexpr uint8_t msg_panel = 0x64;
constexpr uint8_t inst_lead = 0x64;
constexpr size_t max_message = 1024;
constexpr size_t header_bytes =
    12; // object message header: lead, type, object type, id, length, offset
constexpr uint32_t chunk_bytes = 116; // the most a data chunk carries (the host's 128-byte buffer)
constexpr size_t entry_bytes = header_bytes + name_length;

uint32_t get_be32(const std::vector<uint8_t>& b, size_t at) {
    if (b.size() < at + 4) return 0;
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

std::vector<uint8_t> inst_reply(uint8_t type, uint8_t obj_type, uint8_t id, uint32_t length,
                                uint32_t offset, size_t size = header_bytes) {
    std::vector<uint8_t> m(size, 0);
    m[0] = inst_lead;
    m[1] = type;
    m[2] = obj_type;
    m[3] = id;
    put_be32(m, 4, length);
    put_be32(m, 8, offset);
    return m;
}

std::vector<uint8_t> dir_entry(uint8_t obj_type, const StoredObject* o, uint8_t id) {
    if (!o) return inst_reply(1, obj_type, id, 0, 0, entry_bytes);
    auto m =
        inst_reply(1, obj_type, o->id, static_cast<uint32_t>(o->data.size()), o->zone, entry_bytes);
    std::copy(o->name, o->name + name_length, m.begin() + header_bytes);
    return m;
}

using Replies = std::vector<std::vector<uint8_t>>;

struct Request {
    uint8_t type, obj, id;
    uint32_t length, offset;
    const std::vector<uint8_t>* bytes;
};

// One entry for one id (size 0 when there is none); for id 0 every object
// of the type that answers, then an entry of id 0 that ends the list.
Replies directory_reply(const Store& store, const Request& r) {
    if (r.id != 0) return {dir_entry(r.obj, store_answer(store, r.obj, r.id), r.id)};
    Replies out;
    for (const StoredObject* o : store_directory(store, r.obj))
        out.push_back(dir_entry(r.obj, o, 0));
    out.push_back(dir_entry(r.obj, nullptr, 0));
    return out;
}

Replies read_reply(const Store& store, const Request& r) {
    const StoredObject* o = store_answer(store, r.obj, r.id);
    uint32_t size = o ? std::min<uint32_t>(r.length, static_cast<uint32_t>(o->data.size())) : 0;
    Replies out;
    for (uint32_t at = 0; at < size; at += chunk_bytes) {
        uint32_t len = std::min(chunk_bytes, size - at);
        auto m = inst_reply(3, r.obj, r.id, len, at, header_bytes + len);
        std::copy(o->data.begin() + at, o->data.begin() + at + len, m.begin() + header_bytes);
        out.push_back(std::move(m));
    }
    out.push_back(inst_reply(3, r.obj, r.id, 0, 0));
    return out;
}

// The host sends the low 15 bits of a chunk's length; the bytes that came are what is written.
Replies write_reply(Store& store, const Request& r) {
    const std::vector<uint8_t>& req = *r.bytes;
    uint32_t len = r.length & 0x7FFF;
    uint32_t have =
        req.size() > header_bytes ? static_cast<uint32_t>(req.size() - header_bytes) : 0;
    // only a chunk that says it is empty ends the write; one whose bytes were all lost is not it
    if (len != 0 && have == 0) return {};
    if (!store_write(store, r.obj, r.id, r.offset, req.data() + header_bytes, std::min(len, have)))
        return {};
    return {inst_reply(7, r.obj, r.id, 0, 0)};
}

Replies delete_reply(Store& store, const Request& r) {
    const StoredObject* o = store_remove(store, r.obj, r.id);
    if (!o) return {inst_reply(9, r.obj, r.id, 0, 0)};
    return {inst_reply(9, r.obj, r.id, static_cast<uint32_t>(o->data.size()), o->zone)};
}

// The bytes each request carries before any data: the type, object type and
// id, then the length (create) or the length and offset (read, write).
size_t request_bytes(uint8_t type) {
    if (type == 4) return 8;
    return type == 2 || type == 6 ? header_bytes : 4;
}

bool take_one(int& counter) {
    if (counter <= 0) return false;
    counter--;
    return true;
}

} // namespace

Settings default_settings() {
    Settings s{};
    s.device_id = 0;
    s.family[0] = 0x64;
    s.member[0] = 0x01;
    s.engine[0] = 5;
    s.engine[1] = 2;
    s.setup[0] = 5;
    s.setup[1] = 12;
    s.turnaround_us = 1000;
    const char* reading = std::getenv("TAVRO_SIM_READING");
    use_reading(s, reading && std::string(reading) == "second");
    return s;
}

void use_reading(Settings& s, bool second) {
    s.resend_acts_again = !second;
    s.takes_twice_refused = !second;
}

Instrument::Instrument(const Settings& s) {
    reset(s);
}

void Instrument::reset(const Settings& s) {
    settings = s;
    store_clear(store);
    store.engine_major = s.engine[0];
    panel_reset(panel);
    faults = Faults{};
    log.clear();
    sent.clear();
    host_id = 0x45;
    rx_expect = 0;
    rx_refused = -1;
    stream = ReplyStream{{}, 0, 0};
    rx.clear();
    held.clear();
    collecting = false;
    overlong = false;
}

size_t Instrument::count(MsgKind kind) const {
    return static_cast<size_t>(std::count_if(
        log.begin(), log.end(), [&](const LoggedMessage& m) { return m.kind == kind; }));
}

// Collects one System Exclusive message. Real-time bytes pass through it;
// any other status byte cuts it (the rest is lost, as on a real MIDI input).
void Instrument::on_byte(uint8_t byte, uint64_t us) {
    if (byte == sx_start) {
        rx.assign(1, sx_start);
        collecting = true;
        overlong = false;
        return;
    }
    if (byte >= 0xF8 || !collecting) return;
    if (byte == sx_end) {
        rx.push_back(sx_end);
        collecting = false;
        if (!overlong) message(us);
        return;
    }
    if (byte & 0x80) {
        collecting = false;
        return;
    }
    if (rx.size() >= max_message)
        overlong = true;
    else
        rx.push_back(byte);
}

void Instrument::log_message(MsgKind kind, uint64_t us, std::vector<uint8_t> payload) {
    log.push_back(LoggedMessage{us, kind, rx, std::move(payload)});
    if (on_message) on_message(*this, log.back());
}

void Instrument::message(uint64_t us) {
    const size_t n = rx.size();
    if (n == 6 && rx[1] == 0x7E && rx[3] == 0x06 && rx[4] == 0x01) return identity_request(us);
    if (n < 6 || rx[1] != maker_id || rx[2] != settings.device_id)
        return log_message(MsgKind::other, us);
    uint8_t t = rx[3];
    // a sync message of another length is damaged: its host ID is not taken
    if (t >= msg_sync_first && t <= msg_sync_last && n == sync_length) return sync_message(us);
    if (t == msg_packet) return data_packet(us);
    if ((t == msg_ack || t == msg_nak) && n == 7) {
        log_message(t == msg_ack ? MsgKind::ack : MsgKind::nak, us);
        return host_ack(t == msg_nak, rx[5], us);
    }
    if (t == msg_panel && n == 7 && rx[4] == 0x01) return panel_message(us);
    log_message(MsgKind::other, us);
}

void Instrument::identity_request(uint64_t us) {
    if (rx[2] != settings.device_id && rx[2] != 0x7F) return log_message(MsgKind::other, us);
    log_message(MsgKind::identity_request, us);
    const Settings& s = settings;
    emit({sx_start, 0x7E, s.device_id, 0x06, 0x02, maker_id, s.family[0], s.family[1], s.member[0],
          s.member[1], s.engine[0], s.engine[1], s.setup[0], s.setup[1], sx_end},
         us + s.turnaround_us);
}

// The handshake 78h, 79h, 7Ah, 7Bh: each but the last is answered with the
// next number; the first and the last start both packet counts from 0.
void Instrument::sync_message(uint64_t us) {
    log_message(MsgKind::sync, us);
    uint8_t t = rx[3];
    host_id = rx[4];
    if (t == msg_sync_first || t == msg_sync_last) {
        rx_expect = 0;
        rx_refused = -1;
        stream = ReplyStream{{}, 0, 0};
    }
    if (t == msg_sync_first) store.pending = PendingWrite{false, 0, 0, {}};
    if (t == msg_sync_last) return;
    std::vector<uint8_t> m = rx;
    m[2] = host_id;
    m[3] = static_cast<uint8_t>(t + 1);
    m[4] = settings.device_id;
    emit(std::move(m), us + settings.turnaround_us);
}

void Instrument::data_packet(uint64_t us) {
    const size_t n = rx.size();
    std::vector<uint8_t> payload;
    bool intact = n >= 11 && rx[4] == host_id;
    size_t count = 0, c = 0;
    if (intact) {
        count = static_cast<size_t>(rx[6]) << 7 | rx[7];
        c = coded_length(count);
        intact = n == c + 11;
    }
    if (intact) {
        uint16_t ck = packet_checksum(rx.data() + 8, c);
        intact = rx[8 + c] == ((ck >> 8) & 0x7F) && rx[9 + c] == (ck & 0x7F);
    }
    uint8_t seq = n > 5 ? rx[5] : 0;
    if (!intact) {
        log_message(MsgKind::damaged_packet, us);
        return send_ack(true, seq, us);
    }
    payload.resize(count);
    decode_groups(rx.data() + 8, count, payload.data());
    log_message(MsgKind::packet, us, payload);
    if (take_one(faults.nak_packets)) return send_ack(true, seq, us);
    bool twice_refused = seq == rx_refused && settings.takes_twice_refused;
    if (seq == rx_expect || twice_refused) {
        // a number refused twice is taken: the host has moved its count on
        rx_expect = static_cast<uint8_t>((seq + 1) & 0x7F);
        rx_refused = -1;
        send_ack(false, seq, us);
        object_message(payload, false, us);
    } else if (seq == ((rx_expect + 127) & 0x7F)) {
        // the host did not get the ACK and sent the packet again
        send_ack(false, seq, us);
        if (settings.resend_acts_again) object_message(payload, true, us);
    } else {
        rx_refused = seq;
        send_ack(true, seq, us);
    }
}

void Instrument::object_message(const std::vector<uint8_t>& req, bool resent, uint64_t us) {
    // a request cut short is not taken: its missing length must not read as 0
    // (a write chunk would then commit the write in progress)
    if (req.size() < 4 || req[0] != inst_lead || req.size() < request_bytes(req[1])) return;
    Request r{req[1], req[2], req[3], get_be32(req, 4), get_be32(req, 8), &req};
    Replies out;
    switch (r.type) {
    case 0:
        out = directory_reply(store, r);
        break;
    case 2:
        out = read_reply(store, r);
        break;
    case 4:
        out.push_back(inst_reply(5, r.obj, r.id, store_create(store, r.obj, r.id, r.length), 0));
        break;
    case 6:
        out = write_reply(store, r);
        break;
    case 8:
        out = delete_reply(store, r);
        break;
    default:
        return;
    }
    reply(std::move(out), resent, us);
}

// A new reply replaces the one before it. Its first number follows the
// packets the host has; a request that is new (not sent again) also shows
// that the host took the last packet of the previous reply.
void Instrument::reply(std::vector<std::vector<uint8_t>> payloads, bool resent, uint64_t us) {
    size_t had = stream.acked;
    if (!resent && !stream.payloads.empty() && had + 1 == stream.payloads.size()) had++;
    stream.base = static_cast<uint8_t>((stream.base + had) & 0x7F);
    stream.acked = 0;
    stream.payloads = std::move(payloads);
    if (!stream.payloads.empty()) send_stream_packet(us);
}

void Instrument::host_ack(bool nak, uint8_t seq, uint64_t us) {
    ReplyStream& s = stream;
    const size_t size = s.payloads.size();
    if (size == 0) return;
    // The packet the host means, counted from the one outstanding: numbers
    // repeat every 128 packets, and a reply may be longer than that.
    int ahead = (seq - s.base - static_cast<int>(s.acked)) & 0x7F;
    if (ahead >= 64) ahead -= 128;
    const long at = static_cast<long>(s.acked) + ahead;
    const size_t i = at < 0 ? SIZE_MAX : static_cast<size_t>(at);
    if (!nak) {
        if (s.acked < size && i == s.acked && ++s.acked < size) send_stream_packet(us);
        return;
    }
    if (i <= s.acked + 1 && i <= size) {
        s.acked = i;
    } else if (s.acked == 0) {
        s.base = seq; // the host counts from another number: follow it
    } else {
        return;
    }
    if (s.acked < size) send_stream_packet(us);
}

void Instrument::send_stream_packet(uint64_t us) {
    std::vector<uint8_t> p = stream.payloads[stream.acked];
    if (p.size() >= 4) {
        if (take_one(faults.wrong_type)) p[1] ^= 0x02;
        if (take_one(faults.wrong_object_type)) p[2] ^= 0x01;
        if (take_one(faults.wrong_id)) p[3] ^= 0x01;
    }
    const size_t c = coded_length(p.size());
    std::vector<uint8_t> m(c + 11);
    m[0] = sx_start;
    m[1] = maker_id;
    m[2] = host_id;
    m[3] = msg_packet;
    m[4] = settings.device_id;
    m[5] = static_cast<uint8_t>((stream.base + stream.acked) & 0x7F);
    m[6] = static_cast<uint8_t>((p.size() >> 7) & 0x7F);
    m[7] = static_cast<uint8_t>(p.size() & 0x7F);
    encode_groups(p.data(), p.size(), m.data() + 8);
    uint16_t ck = packet_checksum(m.data() + 8, c);
    m[8 + c] = (ck >> 8) & 0x7F;
    m[9 + c] = ck & 0x7F;
    m[10 + c] = sx_end;
    uint64_t at = us + settings.turnaround_us;
    if (take_one(faults.drop_packets)) return;
    // the last coded byte (or the checksum itself) is the one whose change the checksum always
    // shows
    if (take_one(faults.corrupt_packets)) m[c > 0 ? 7 + c : 8] ^= 0x01;
    if (take_one(faults.delay_packets)) at += faults.delay_us;
    if (take_one(faults.late_packets)) return held.push_back(SentMessage{at + faults.late_us, m});
    if (take_one(faults.repeat_packets)) {
        emit(m, at);
        at += faults.repeat_delay_us;
    }
    emit(std::move(m), at);
}

void Instrument::send_ack(bool nak, uint8_t seq, uint64_t us) {
    std::vector<uint8_t> m{sx_start,           maker_id, host_id, nak ? msg_nak : msg_ack,
                           settings.device_id, seq,      sx_end};
    uint64_t at = us + settings.turnaround_us;
    if (take_one(faults.drop_acks)) return;
    if (take_one(faults.corrupt_acks)) m[5] ^= 0x01;
    if (take_one(faults.delay_acks)) at += faults.delay_us;
    emit(std::move(m), at);
}

// A button press, or the display request (code 7Fh), which is answered with
// the display text from byte 6 on; the bytes before it are not read by the host.
void Instrument::panel_message(uint64_t us) {
    uint8_t code = rx[5];
    int engine = settings.engine[0];
    if (code != button::display_request) {
        log_message(MsgKind::button, us);
        panel_press(panel, code, settings.device_id, engine);
        return store_follow_sysex_id(store, settings.device_id);
    }
    log_message(MsgKind::display_request, us);
    std::string text = panel_text(panel, settings.device_id, engine);
    std::vector<uint8_t> m{sx_start, maker_id, settings.device_id, msg_panel, 0x02, code};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(sx_end);
    emit(std::move(m), us + settings.turnaround_us);
}

void Instrument::send_now(const std::vector<uint8_t>& bytes, uint64_t us) {
    if (send) send(bytes.data(), bytes.size(), us);
    sent.push_back(SentMessage{us, bytes});
}

void Instrument::emit(std::vector<uint8_t> bytes, uint64_t earliest_us) {
    for (auto it = held.begin(); it != held.end();) {
        if (it->earliest_us > earliest_us) {
            ++it;
            continue;
        }
        send_now(it->bytes, earliest_us);
        it = held.erase(it);
    }
    if (!faults.stray.empty()) {
        std::vector<uint8_t> stray;
        stray.swap(faults.stray);
        send_now(stray, earliest_us);
    }
    send_now(bytes, earliest_us);
}

} // namespace sim
