// Fault soaks: thousands of object messages while the wire between the PC
// and the instrument drops, inserts, cuts, delays and changes bytes. In the
// first each message has a transfer of its own; each must end with the right
// bytes or with a failure code, in bounded time and without a key wait. The
// second reads objects as a COPY does, one transfer after the other with no
// pause between them, and adds repeated and late messages, stray bytes in
// front of a message and leftovers between transfers; a walk that met one
// fault must copy every object and ask for a key once at most. In both a
// damaged payload may only be taken when the damage is one the 14-bit
// checksum cannot see.
#include "device/objread.h"
#include "device_fixture.h"
#include "objects/objstore.h"
#include "shell/words.h"
#include "sim/codec.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace {

// The seed and the fault rate can be changed from the environment to look
// further; the defaults are what CI runs.
long env_long(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : fallback;
}

enum Fault {
    none,
    drop_message,
    drop_byte,
    insert_byte,
    cut,
    wrong_seq,
    delay,
    substitute,
    repeat,       // the message twice
    stray_before, // data bytes in front of it
    late,         // held back and sent in front of a later message
    faults
};
const char* const fault_names[faults] = {"none",   "drop message", "drop byte", "insert byte",
                                         "cut",    "wrong seq",    "delay",     "substitute",
                                         "repeat", "stray before", "late"};

// A data packet that still passes its length and checksum checks.
bool passes_checks(const Bytes& m) {
    if (m.size() < 11 || m[0] != 0xF0 || m[3] != 0x7C || m.back() != 0xF7) return false;
    for (size_t i = 1; i + 1 < m.size(); i++)
        if (m[i] > 0x7F) return false;
    size_t n = static_cast<size_t>(m[6]) << 7 | m[7];
    size_t c = sim::coded_length(n);
    if (m.size() != c + 11) return false;
    uint16_t ck = sim::packet_checksum(m.data() + 8, c);
    return m[8 + c] == ((ck >> 8) & 0x7F) && m[9 + c] == (ck & 0x7F);
}

// The wire between the PC and the instrument, with faults on whole messages.
class SoakWire : public pc::MidiPeer {
  public:
    sim::Instrument* inst = nullptr;
    std::mt19937 rng{static_cast<unsigned>(env_long("TAVRO_SOAK_SEED", 20260101))};
    int per_mille = static_cast<int>(env_long("TAVRO_SOAK_RATE", 60)); // a fault per message
    int kinds = faults; // the faults in play are those before this one
    long injected[faults] = {};
    long to_instrument = 0; // of them, faults on the PC's messages
    long blind = 0;         // substitutions that the checksum cannot see
    bool blind_in_op = false;
    // Sequence numbers are not under the checksum: a number changed on the
    // way to the PC may happen to be the one the PC expects next, and a stale
    // packet or ACK is then taken; a resent packet renumbered on the way to
    // the instrument may be taken as new, and the next new one then as its
    // resend (which an instrument of the second reading does not carry out).
    // Such operations are counted apart too.
    long renumbered = 0;
    bool renumbered_in_op = false;
    std::string trace; // the faults of the current operation, for a failure report

    static SoakWire* active;
    // The wire paces the host's bytes, so some may still be on their way when
    // the test ends: they go nowhere.
    ~SoakWire() override {
        if (pc::wire_peer() == this) pc::wire_attach_peer(nullptr);
        if (active == this) active = nullptr;
    }
    static void from_instrument(const uint8_t* data, size_t n, uint64_t earliest_us) {
        if (!active) return;
        active->release_late(earliest_us);
        Bytes m(data, data + n);
        uint64_t at = earliest_us + active->damage(m, true);
        if (m.empty()) return;
        pc::wire_peer_send(m.data(), m.size(), at);
        if (active->twice) pc::wire_peer_send(m.data(), m.size(), at);
        active->twice = false;
    }

    long total_injected() const {
        long n = 0;
        for (long k : injected)
            n += k;
        return n;
    }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void on_byte(uint8_t b, uint64_t us) override {
        if (b == 0xF0) host_msg.clear();
        host_msg.push_back(b);
        if (b != 0xF7 || host_msg.front() != 0xF0) {
            if (host_msg.front() != 0xF0) host_msg.clear(), inst->on_byte(b, us);
            return;
        }
        Bytes m;
        m.swap(host_msg);
        damage(m, false);
        for (uint8_t x : m)
            inst->on_byte(x, us);
    }

  private:
    Bytes host_msg;
    bool twice = false; // the message being sent goes twice
    struct Held {
        Bytes m;
        uint64_t due_us;
    };
    std::vector<Held> held;

    // Late messages whose time has come go in front of the next one.
    void release_late(uint64_t us) {
        for (auto it = held.begin(); it != held.end();) {
            if (it->due_us > us) {
                ++it;
                continue;
            }
            pc::wire_peer_send(it->m.data(), it->m.size(), us);
            it = held.erase(it);
        }
    }

    // A byte for the PC: data bytes, a real-time byte, or a channel status
    // (never F0 or F7, which would make a message of their own).
    uint8_t any_byte() {
        int r = pick(0, 19);
        if (r == 0) return 0xF8;
        if (r == 1) return static_cast<uint8_t>(0x90 + pick(0, 15));
        if (r == 2) return static_cast<uint8_t>(0xC0 + pick(0, 15));
        return static_cast<uint8_t>(pick(0, 0x7F));
    }

    // Now and then a substitution is chosen that the checksum cannot see,
    // so that what such damage does is counted too.
    bool blind_substitution(Bytes& m) {
        for (int tries = 0; tries < 400; tries++) {
            size_t k = static_cast<size_t>(pick(8, static_cast<int>(m.size()) - 4));
            uint8_t old = m[k];
            m[k] = static_cast<uint8_t>(pick(0, 0x7F));
            if (m[k] != old && passes_checks(m)) {
                blind++;
                blind_in_op = true;
                return true;
            }
            m[k] = old;
        }
        return false;
    }

    // Damages one message; returns the extra delay. The F0 that starts a
    // message for the PC is left alone: without it the whole message would
    // be stray bytes, each of which the PC reports and waits for a key.
    uint64_t damage(Bytes& m, bool to_pc) {
        if (m.size() < 3 || pick(0, 999) >= per_mille) return 0;
        Fault f = static_cast<Fault>(pick(drop_message, kinds - 1));
        const uint8_t seq_before = m.size() > 5 ? m[5] : 0;
        const int first = 1, last = static_cast<int>(m.size()) - 2;
        switch (f) {
        case drop_message:
            m.clear();
            break;
        case drop_byte:
            m.erase(m.begin() + pick(first, last));
            break;
        case insert_byte:
            m.insert(m.begin() + pick(first, last + 1), any_byte());
            break;
        case cut:
            m.resize(static_cast<size_t>(pick(first, last + 1)));
            break;
        case wrong_seq:
            if (m.size() < 7 || m[3] < 0x7C) return 0;
            m[5] = static_cast<uint8_t>((m[5] + pick(1, 3)) & 0x7F);
            break;
        case delay:
            if (!to_pc) return 0;
            injected[f]++;
            return static_cast<uint64_t>(pick(20, 600)) * 1000;
        case substitute: {
            if (m[3] == 0x7C && m.size() > 12 && pick(0, 7) == 0 && blind_substitution(m)) break;
            size_t k = static_cast<size_t>(pick(first, last));
            uint8_t old = m[k];
            do
                m[k] = any_byte();
            while (m[k] == old);
            if (k >= 8 && passes_checks(m)) {
                blind++;
                blind_in_op = true;
            }
            break;
        }
        case repeat:
            if (!to_pc) return 0;
            twice = true;
            break;
        case stray_before:
            if (!to_pc) return 0;
            for (int k = pick(1, 3); k > 0; k--)
                m.insert(m.begin(), static_cast<uint8_t>(pick(0, 0x7F)));
            break;
        case late:
            if (!to_pc) return 0;
            held.push_back(Held{m, pc::now_us() + static_cast<uint64_t>(pick(50, 3000)) * 1000});
            m.clear();
            break;
        default:
            return 0;
        }
        injected[f]++;
        to_instrument += !to_pc;
        note(f, m, to_pc);
        if (m.size() > 5 && m[3] >= 0x7C && m[5] != seq_before) {
            renumbered++;
            renumbered_in_op = true;
        }
        return 0;
    }

    void note(Fault f, const Bytes& m, bool to_pc) {
        char line[80];
        std::snprintf(line, sizeof line, "%s %s type %02X seq %02X len %zu\n",
                      to_pc ? "to PC" : "to inst", fault_names[f], m.size() > 3 ? m[3] : 0,
                      m.size() > 5 ? m[5] : 0, m.size());
        trace += line;
    }
};
SoakWire* SoakWire::active = nullptr;

constexpr int16_t prog = 80;
constexpr int16_t scratch_first = 100;

// The operations: each opens and closes a transfer of its own and gives 0
// with the bytes it read, or the first failure code.
int16_t op_dir(int16_t id, Bytes& out) {
    if (int16_t r = xfer_setup(0, 69, 256); r != 0) return r;
    uint8_t reply[reply_buffer];
    int16_t r = inst_msg(im_dir_request, prog, id, 0, 0, nullptr);
    if (r == 0) r = wait_inst_msg(im_dir_entry, prog, id, reply, reply_buffer);
    if (r >= 0) out.assign(reply, reply + r + 1), r = 0;
    xfer_close();
    return r;
}

int16_t op_read(int16_t id, uint32_t size, Bytes& out) {
    if (int16_t r = xfer_setup(0, 69, 256); r != 0) return r;
    uint8_t reply[reply_buffer];
    out.assign(size, 0);
    int16_t r = inst_msg(im_read_request, prog, id, static_cast<int32_t>(size), 0, nullptr);
    while (r == 0) {
        r = wait_inst_msg(im_data_chunk, prog, id, reply, reply_buffer);
        if (r < 0) break;
        uint32_t len = get_be32(reply + 4), at = get_be32(reply + 8);
        if (len == 0) {
            r = 0;
            break;
        }
        if (at + len > size || static_cast<int32_t>(len) > r + 1 - inst_header) {
            r = -500; // a chunk that does not fit: the read is refused
            break;
        }
        std::copy(reply + inst_header, reply + inst_header + len, out.begin() + at);
        r = 0;
    }
    xfer_close();
    return r;
}

int16_t op_write(int16_t id, const Bytes& data) {
    if (int16_t r = xfer_setup(0, 69, 256); r != 0) return r;
    uint8_t reply[reply_buffer];
    auto size = static_cast<int32_t>(data.size());
    int16_t r = inst_msg(im_create_request, prog, id, size, 0, nullptr);
    if (r == 0) r = wait_inst_msg(im_create_reply, prog, id, reply, reply_buffer);
    if (r >= 0) r = get_be32(reply + 4) == data.size() ? 0 : -501;
    for (int32_t at = 0; r == 0;) {
        int32_t len = std::min<int32_t>(chunk_data, size - at);
        r = inst_msg(im_write_chunk, prog, id, len, at, data.data());
        at += len;
        if (len == 0) break;
    }
    if (r == 0) r = wait_inst_msg(im_write_done, prog, id, reply, reply_buffer);
    if (r > 0) r = 0;
    xfer_close();
    return r;
}

Bytes program_data(int16_t id, size_t size, uint32_t salt) {
    Bytes d(size);
    for (size_t i = 0; i < size; i++)
        d[i] = static_cast<uint8_t>(i * 131 + id * 7 + salt);
    d[0] = 'P';
    d[1] = static_cast<uint8_t>(id);
    return d;
}

Bytes entry_of(const sim::StoredObject& o) {
    Bytes e{0x64, 0x01, o.type, o.id};
    for (uint32_t v : {static_cast<uint32_t>(o.data.size()), o.zone})
        for (int s = 24; s >= 0; s -= 8)
            e.push_back(static_cast<uint8_t>(v >> s));
    e.insert(e.end(), o.name, o.name + sim::name_length);
    return e;
}

} // namespace

TEST_F(DeviceTest, FaultSoak) {
    constexpr int operations = 3000;
    wait_setting = 2; // replies within 4 ticks
    SoakWire wire;
    wire.inst = &inst;
    wire.kinds = repeat; // each message in a transfer of its own: no key waits
    SoakWire::active = &wire;
    start("peer", &wire);
    inst.send = SoakWire::from_instrument;
    inst.store.ram_capacity = 1000000;
    sysex.loop_warning_shown = 1; // its key wait is tested on its own
    // A key far beyond the soak keeps the headless run from ending as idle;
    // a key wait of the program would take it and show as an operation
    // that ran far past its time-outs.
    hpc.key_at(pc::now_us() + 1000000000000ull, ' ');
    for (int16_t id = 1; id <= 12; id++) {
        char name[17];
        std::snprintf(name, sizeof name, "Program %02d", id);
        sim::store_put(inst.store, 80, static_cast<uint8_t>(id), sim::ram_zone, name,
                       program_data(id, 20 + 37 * id, 0));
    }

    std::mt19937 rng(7);
    std::map<int16_t, long> codes;
    long good = 0, wrong_blind = 0, wrong_renumbered = 0, slowest_us = 0;
    for (int op = 0; op < operations; op++) {
        int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        int16_t id = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 12)(rng));
        wire.blind_in_op = false;
        wire.renumbered_in_op = false;
        wire.trace.clear();
        pc::con_clrscr();
        Bytes got, want;
        int16_t r = 0;
        uint64_t t0 = pc::now_us();
        int how;
        if (kind < 5) {
            want = entry_of(*sim::store_answer(inst.store, prog, id));
            how = run([&] { r = op_dir(id, got); });
        } else if (kind < 8) {
            const sim::StoredObject* o = sim::store_answer(inst.store, prog, id);
            want = o->data;
            how = run([&] { r = op_read(id, static_cast<uint32_t>(want.size()), got); });
        } else {
            int16_t sid = static_cast<int16_t>(scratch_first + id % 4);
            want = program_data(sid, 50 + 29 * id, static_cast<uint32_t>(op));
            how = run([&] { r = op_write(sid, want); });
            const sim::StoredObject* o = sim::store_answer(inst.store, prog, sid);
            if (r == 0) got = o ? o->data : Bytes{};
        }
        uint64_t spent = pc::now_us() - t0;
        // Late messages of this transfer arrive while the input is off. One
        // that straddled the next transfer's start would lose its F0 there
        // and be reported byte by byte, as stray bytes are.
        advance_us(2000000);
        ASSERT_EQ(how, harness::HeadlessPc::returned)
            << "operation " << op << " ended by " << hpc.end_reason() << "\n"
            << hpc.screen();
        slowest_us = std::max<long>(slowest_us, static_cast<long>(spent));
        ASSERT_LT(spent, 60000000u) << "operation " << op << " ran past its time-outs";
        if (r != 0) {
            codes[r]++;
            continue;
        }
        if (got == want) {
            good++;
            continue;
        }
        ASSERT_TRUE(wire.blind_in_op || wire.renumbered_in_op)
            << "operation " << op << " (kind " << kind << ") took damaged or wrong bytes\n"
            << wire.trace;
        (wire.blind_in_op ? wrong_blind : wrong_renumbered)++;
    }

    long wrong = wrong_blind + wrong_renumbered;
    std::printf("[ soak ] %d operations: %ld right, %ld failed with a code, %ld wrong\n",
                operations, good, operations - good - wrong, wrong);
    for (auto [code, n] : codes)
        std::printf("[ soak ]   code %d: %ld\n", code, n);
    for (int f = drop_message; f < faults; f++)
        std::printf("[ soak ]   injected %-12s %ld\n", fault_names[f], wire.injected[f]);
    std::printf("[ soak ] substitutions the checksum cannot see: %ld, after which %ld operations "
                "took wrong bytes\n",
                wire.blind, wrong_blind);
    std::printf("[ soak ] sequence numbers changed on the way: %ld, after which %ld "
                "operations took a stale packet or ACK\n",
                wire.renumbered, wrong_renumbered);
    std::printf("[ soak ] slowest operation %.2f s of virtual time\n", slowest_us / 1e6);
    EXPECT_GT(good, operations * 7 / 10) << "the soak should mostly succeed";
    SoakWire::active = nullptr;
    pc::script_clear();
}

namespace {

// Leftovers put on the wire between two transfers of a walk: a run of stray
// data bytes, a copy of the last packet the instrument sent, a stale ACK.
enum Between { stray_run, old_packet, stale_ack, betweens };
const char* const between_names[betweens] = {"stray run", "old packet", "stale ACK"};

void leftover(SoakWire& wire, const sim::Instrument& inst, Between b) {
    Bytes m;
    if (b == stray_run) {
        for (int k = wire.pick(1, 3); k > 0; k--)
            m.push_back(static_cast<uint8_t>(wire.pick(0, 0x7F)));
    } else if (b == old_packet) {
        for (auto it = inst.sent.rbegin(); it != inst.sent.rend() && m.empty(); ++it)
            if (it->bytes.size() > 5 && it->bytes[3] == 0x7C) m = it->bytes;
    } else {
        m = {0xF0, 0x07, 0x45, 0x7E, 0x00, static_cast<uint8_t>(wire.pick(0, 0x7F)), 0xF7};
    }
    if (!m.empty()) pc::wire_peer_send(m.data(), m.size(), pc::now_us());
}

struct WalkFigures {
    long walks = 0, objects = 0, right = 0, failed = 0, wrong_blind = 0, wrong_renumbered = 0;
    long messages = 0, keys = 0, most_keys = 0, between[betweens] = {};
    long clean_walks = 0, single_fault_walks = 0, single_pc_side = 0, single_pc_side_right = 0;
    uint64_t slowest_us = 0;
    std::map<int16_t, long> codes;
};

} // namespace

// COPY walks: several objects read one after the other, each in a transfer
// of its own as get_ob opens it, with no pause between the transfers, so
// that what is late or left from one transfer meets the next. A key is
// scripted every 1000 s of virtual time: a key wait jumps the clock to the
// next one, and the walk's time tells how many keys it asked for.
TEST_F(DeviceTest, FaultSoakCopyWalks) {
    const long wanted_messages = env_long("TAVRO_SOAK_MESSAGES", 10000);
    constexpr uint64_t key_gap_us = 1000000000ull;
    constexpr int16_t bufsize = 2000;
    wait_setting = 2; // replies within 4 ticks
    SoakWire wire;
    wire.inst = &inst;
    SoakWire::active = &wire;
    start("peer", &wire);
    inst.send = SoakWire::from_instrument;
    sysex.loop_warning_shown = 1; // its key wait is tested on its own
    for (int16_t id = 1; id <= 12; id++) {
        char name[17];
        std::snprintf(name, sizeof name, "Program %02d", id);
        sim::store_put(inst.store, prog, static_cast<uint8_t>(id), sim::ram_zone, name,
                       program_data(id, 30 + 61 * id, 0));
    }
    std::vector<uint8_t> block(obj_buffer_bytes(bufsize));
    auto* buffer = reinterpret_cast<mem_obj*>(block.data());
    const uint8_t device_info[8] = {0x64, 0x01, 0x01, 0x00, 5, 2, 5, 12};

    std::mt19937 rng(11);
    WalkFigures f;
    size_t logged = 0, sent = 0;
    const int rate = wire.per_mille;
    while (f.messages < wanted_messages) {
        // one walk in three at the full rate, the others at a quarter and a
        // sixteenth of it, so that many walks meet a single fault
        wire.per_mille = rate >> (2 * (f.walks % 3));
        std::vector<int16_t> ids(12);
        for (int16_t i = 0; i < 12; i++)
            ids[i] = static_cast<int16_t>(i + 1);
        std::shuffle(ids.begin(), ids.end(), rng);
        ids.resize(std::uniform_int_distribution<size_t>(3, 8)(rng));
        std::vector<int16_t> results(ids.size());
        std::vector<Bytes> got(ids.size());
        pc::script_clear();
        const uint64_t t0 = pc::now_us();
        for (uint64_t k = 1; k <= 64; k++)
            hpc.key_at(t0 + k * key_gap_us, ' ');
        const long faults_before = wire.total_injected();
        const long to_inst_before = wire.to_instrument;
        wire.blind_in_op = wire.renumbered_in_op = false;
        wire.trace.clear();
        pc::con_clrscr();
        int how = run([&] {
            for (size_t i = 0; i < ids.size(); i++) {
                if (i > 0 && wire.pick(0, 999) < wire.per_mille * 4) {
                    auto b = static_cast<Between>(wire.pick(0, betweens - 1));
                    f.between[b]++;
                    wire.injected[none]++; // counted with the walk's faults
                    leftover(wire, inst, b);
                }
                init_obj_buffer(buffer);
                results[i] = get_ob(0, 69, buffer, bufsize, prog, ids[i], device_info);
                if (results[i] > 0) {
                    uint8_t* d = mem_obj_data(buffer);
                    got[i].assign(d, d + results[i]);
                }
            }
        });
        ASSERT_EQ(how, harness::HeadlessPc::returned)
            << "walk " << f.walks << " ended by " << hpc.end_reason() << "\n"
            << hpc.screen();
        const uint64_t spent = pc::now_us() - t0;
        const long keys = static_cast<long>(spent / key_gap_us);
        const uint64_t own_us = spent % key_gap_us;
        ASSERT_LT(own_us, 300000000u) << "walk " << f.walks << " ran past its time-outs";
        f.slowest_us = std::max(f.slowest_us, own_us);
        f.keys += keys;
        f.most_keys = std::max(f.most_keys, keys);
        const long walk_faults = wire.total_injected() - faults_before;

        bool all_right = true;
        for (size_t i = 0; i < ids.size(); i++) {
            f.objects++;
            if (results[i] <= 0) {
                f.failed++;
                f.codes[results[i]]++;
                all_right = false;
                continue;
            }
            if (got[i] == sim::store_answer(inst.store, prog, ids[i])->data) {
                f.right++;
                continue;
            }
            all_right = false;
            ASSERT_TRUE(wire.blind_in_op || wire.renumbered_in_op)
                << "walk " << f.walks << " took damaged or wrong bytes for id " << ids[i] << "\n"
                << wire.trace;
            (wire.blind_in_op ? f.wrong_blind : f.wrong_renumbered)++;
        }
        if (walk_faults == 0) {
            f.clean_walks++;
            EXPECT_TRUE(all_right && keys == 0) << "walk " << f.walks << " without a fault";
        }
        // One fault on the instrument's side or between transfers. (On the PC's
        // side a changed host ID in the last sync message, which has no
        // answer, leaves the instrument answering another host.)
        const bool on_instrument_side = wire.to_instrument == to_inst_before;
        if (walk_faults == 1 && !on_instrument_side) {
            f.single_pc_side++;
            f.single_pc_side_right += all_right && keys <= 1;
        }
        if (walk_faults == 1 && on_instrument_side && !wire.blind_in_op && !wire.renumbered_in_op) {
            f.single_fault_walks++;
            EXPECT_TRUE(all_right) << "walk " << f.walks << " lost an object to one fault\n"
                                   << wire.trace << hpc.screen();
            EXPECT_LE(keys, 1) << "walk " << f.walks << " asked for keys after one fault\n"
                               << wire.trace << hpc.screen();
        }
        // the object messages of the walk, both ways
        for (; logged < inst.log.size(); logged++)
            f.messages += inst.log[logged].kind == sim::MsgKind::packet;
        for (; sent < inst.sent.size(); sent++)
            f.messages += inst.sent[sent].bytes.size() > 5 && inst.sent[sent].bytes[3] == 0x7C;
        f.walks++;
    }

    std::printf("[ walk ] %ld walks, %ld objects, %ld object messages: %ld right, %ld failed with "
                "a code, %ld wrong (%ld blind, %ld renumbered)\n",
                f.walks, f.objects, f.messages, f.right, f.failed,
                f.wrong_blind + f.wrong_renumbered, f.wrong_blind, f.wrong_renumbered);
    for (auto [code, n] : f.codes)
        std::printf("[ walk ]   code %d: %ld\n", code, n);
    for (int k = drop_message; k < faults; k++)
        std::printf("[ walk ]   injected %-12s %ld\n", fault_names[k], wire.injected[k]);
    for (int b = 0; b < betweens; b++)
        std::printf("[ walk ]   between transfers %-10s %ld\n", between_names[b], f.between[b]);
    std::printf("[ walk ] keys asked %ld (most in one walk %ld); walks without a fault %ld, with "
                "one fault on the instrument's side or between transfers %ld (each copied "
                "whole, at most one key); slowest walk %.2f s of virtual time\n",
                f.keys, f.most_keys, f.clean_walks, f.single_fault_walks, f.slowest_us / 1e6);
    std::printf("[ walk ] walks with one fault on a message of the PC: %ld, %ld of them copied "
                "whole with at most one key\n",
                f.single_pc_side, f.single_pc_side_right);
    EXPECT_GT(f.right, f.objects * 7 / 10) << "the soak should mostly succeed";
    SoakWire::active = nullptr;
    pc::script_clear();
}
