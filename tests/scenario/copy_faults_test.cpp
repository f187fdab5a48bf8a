// COPY of the instrument's whole bank to memory while the instrument's side of
// the wire misbehaves once: a reply repeated, one delivered late, a stray
// byte in front of a message, an ACK with a wrong number. Every object must
// reach memory intact, and the copy may ask for one key at most.
#include "scenario/scenario.h"

#include <cstring>
#include <functional>

#include "objects/objstore.h"
#include "pc/keyboard.h"
#include "app/main.h"

namespace {

using harness::HeadlessPc;
using scenario::Scenario;

constexpr int bank_entries = 10; // the RAM objects of the default bank

// A request of the given object message type for the given object type.
bool request_for(const sim::LoggedMessage& m, uint8_t type, uint8_t object_type) {
    return m.kind == sim::MsgKind::packet && m.payload.size() >= 4 && m.payload[1] == type &&
           m.payload[2] == object_type;
}

class CopyFaults : public Scenario {
  protected:
    // Opens with ID 0, selects every entry of the device list and copies it
    // to memory; then one spare key and QUIT. Should the copy ask for more
    // than one key, QUIT loses its keys and the run ends with the script.
    void copy_bank_and_quit() {
        write_par({});
        pc.keys(" \r0\r");
        pc.keys("\rd");
        pc.ext(pc::scan::right);
        for (int i = 1; i < bank_entries; ++i) {
            pc.ext(pc::scan::down);
            pc.ext(pc::scan::right);
        }
        pc.keys("\rcd");
        pc.keys("z"); // taken by the copy's one key wait, or ignored by the menu
        pc.keys("qy");
    }
    // Arms the fault once, when the first message that matches arrives.
    void arm_at(std::function<bool(const sim::LoggedMessage&)> when,
                std::function<void(sim::Faults&)> fault) {
        instrument.on_message = [when, fault, armed = false](sim::Instrument& i,
                                                             const sim::LoggedMessage& m) mutable {
            if (armed || !when(m)) return;
            armed = true;
            fault(i.faults);
        };
    }
    // The memory list against the instrument's objects, byte for byte.
    void expect_whole_bank_in_memory() {
        int n = 0;
        for (chain_link* l = shell.memory_root; l; l = l->next) {
            auto* e = static_cast<obj_dir*>(l->data);
            ASSERT_NE(e, nullptr);
            const sim::StoredObject* o = sim::store_answer(instrument.store, e->type, e->id);
            ASSERT_NE(o, nullptr) << e->type << "/" << e->id;
            ASSERT_EQ(size_t(e->size), o->data.size()) << e->type << "/" << e->id;
            EXPECT_EQ(std::memcmp(e->data, o->data.data(), o->data.size()), 0)
                << e->type << "/" << e->id;
            ++n;
        }
        EXPECT_EQ(n, bank_entries);
    }
};

} // namespace

TEST_F(CopyFaults, WithoutFaultsTheWholeBankIsCopied) {
    copy_bank_and_quit();
    EXPECT_EQ(run_tavro(), HeadlessPc::returned) << dump();
    expect_whole_bank_in_memory();
}

TEST_F(CopyFaults, OneFaultCostsNoObjectAndAtMostOneKey) {
    auto master_read = [](const sim::LoggedMessage& m) { return request_for(m, 2, 66); };
    auto program_read = [](const sim::LoggedMessage& m) { return request_for(m, 2, 80); };
    // one program's entry, as the copy asks for it (the directory load asks for id 0)
    auto program_entry = [](const sim::LoggedMessage& m) {
        return request_for(m, 0, 80) && m.payload[3] != 0;
    };
    const struct {
        const char* what;
        std::function<bool(const sim::LoggedMessage&)> when;
        std::function<void(sim::Faults&)> fault;
    } cases[] = {
        {"first chunk of the Master Table sent twice", master_read,
         [](sim::Faults& f) { f.repeat_packets = 1; }},
        {"a chunk repeated 40 ms later", program_read,
         [](sim::Faults& f) { f.repeat_packets = 1, f.repeat_delay_us = 40000; }},
        {"a chunk repeated 300 ms later", program_read,
         [](sim::Faults& f) { f.repeat_packets = 1, f.repeat_delay_us = 300000; }},
        {"a chunk delivered 1.5 s late", master_read,
         [](sim::Faults& f) { f.delay_packets = 1, f.delay_us = 1500000; }},
        {"a chunk delivered 3 s late", program_read,
         [](sim::Faults& f) { f.delay_packets = 1, f.delay_us = 3000000; }},
        {"a directory entry delivered 2.4 s late", program_entry,
         [](sim::Faults& f) { f.delay_packets = 1, f.delay_us = 2400000; }},
        {"a chunk delivered after its transfer closed", master_read,
         [](sim::Faults& f) { f.late_packets = 1, f.late_us = 1500000; }},
        {"a directory entry delivered in a later transfer", program_entry,
         [](sim::Faults& f) { f.late_packets = 1, f.late_us = 3000000; }},
        {"a stray data byte before a chunk", master_read, [](sim::Faults& f) { f.stray = {0x35}; }},
        {"stray bytes before an ACK", program_entry,
         [](sim::Faults& f) {
             f.stray = {0x01, 0x02, 0x03};
         }},
        {"an ACK with a wrong number", master_read, [](sim::Faults& f) { f.corrupt_acks = 1; }},
        {"an ACK of a directory request with a wrong number", program_entry,
         [](sim::Faults& f) { f.corrupt_acks = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        arm_at(c.when, c.fault);
        copy_bank_and_quit();
        EXPECT_EQ(run_tavro(), HeadlessPc::returned) << "more than one key\n" << dump();
        expect_whole_bank_in_memory();
        EXPECT_FALSE(shown("Get Object Stopped"));
    }
}
