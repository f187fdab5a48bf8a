// Device object operations against the simulated instrument holding its
// default bank, with an object buffer of memory-object layout.
#pragma once
#include "device/dir.h"
#include "device/objread.h"
#include "device/objwrite.h"
#include "device_fixture.h"
#include "objects/objstore.h"
#include "shell/chain.h"
#include "shell/params.h"

#include <cstring>
#include <string>

class ObjectTest : public DeviceTest {
  protected:
    std::vector<uint8_t> block;
    mem_obj* buffer = nullptr;
    uint8_t device_info[8] = {0x64, 0x01, 0x01, 0x00, 5, 2, 5, 12};

    void SetUp() override {
        DeviceTest::SetUp();
        sim::store_default_bank(inst.store, 0);
        objwrite_reset();
        chain_reset();
        params_reset();
        use_buffer(object_buffer_size);
        hold_script();
    }
    // A key far in the future: a last key wait of the operation takes it
    // instead of ending the run, and the tests count it among the keys left.
    void hold_script() { hpc.key_at(pc::now_us() + 36'000'000'000ull, 'z'); }
    // Lets a reply the host stopped reading finish while input is off.
    void settle() { advance_us(300000); }
    void use_buffer(int16_t bufsize) {
        block.assign(obj_buffer_bytes(bufsize), '*');
        buffer = reinterpret_cast<mem_obj*>(block.data());
        init_obj_buffer(buffer);
    }
    uint8_t* data() { return mem_obj_data(buffer); }
    Bytes image(int type, int id) const {
        const sim::StoredObject* o = sim::store_answer(inst.store, type, id);
        return o ? o->data : Bytes{};
    }
    int16_t read(int16_t type, int16_t id, int16_t bufsize = object_buffer_size) {
        return run_code([&] { return get_ob(0, 69, buffer, bufsize, type, id, device_info); });
    }
    // The object messages the instrument took, of one message type.
    std::vector<Bytes> requests(uint8_t msg_type) const {
        std::vector<Bytes> out;
        for (const auto* m : received(sim::MsgKind::packet))
            if (m->payload.size() > 1 && m->payload[1] == msg_type) out.push_back(m->payload);
        return out;
    }
    size_t transfers() const { return received(sim::MsgKind::sync).size() / 4; }
};

inline uint32_t be32_at(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
