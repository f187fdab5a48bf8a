// The channel assignments and the front panel against the simulated
// instrument holding its default bank: channel 1 plays entry 0 (list 1, the
// factory program 1), channel 2 entry 1 (program 2), channel 3 entry 100
// (list 2, the RAM program 10), the other channels entry 0; below engine 5
// the Master Table's program ids say 1, 2, 10 and 1 for the rest.
#pragma once
#include "device/channels.h"
#include "device/panel.h"
#include "object_fixture.h"

#include <vector>

class PanelTest : public ObjectTest {
  protected:
    int16_t device_id = 0;

    // The buttons the instrument took, in order.
    std::vector<int> buttons() const {
        std::vector<int> out;
        for (const auto* m : received(sim::MsgKind::button))
            out.push_back(m->bytes[5]);
        return out;
    }
    size_t display_reads() const { return received(sim::MsgKind::display_request).size(); }

    // The instrument's own Master Table (the RAM copy).
    Bytes& master() { return sim::store_find(inst.store, 66, 16, sim::ram_zone)->data; }
    int entry(int channel) {
        const Bytes& mt = master();
        return mt[160 + 2 * (channel - 1)] << 8 | mt[161 + 2 * (channel - 1)];
    }
    void set_entry(int channel, int v) {
        Bytes& mt = master();
        mt[160 + 2 * (channel - 1)] = uint8_t(v >> 8);
        mt[161 + 2 * (channel - 1)] = uint8_t(v);
    }
    // A program list of type 94 in RAM with the given entries (last index = size - 1).
    void put_list(uint8_t id, const Bytes& entries) {
        Bytes d(26 + entries.size(), 0);
        d[0] = '^';
        d[1] = id;
        d[2] = uint8_t(d.size() >> 8);
        d[3] = uint8_t(d.size());
        d[6] = uint8_t((entries.size() - 1) >> 8);
        d[7] = uint8_t(entries.size() - 1);
        d[9] = 26 - 8;
        std::copy(entries.begin(), entries.end(), d.begin() + 26);
        sim::store_put(inst.store, '^', id, sim::ram_zone, "Test List", d);
    }
    // Requests of one message type for one object.
    size_t requests_for(uint8_t msg_type, int type, int id) const {
        size_t n = 0;
        for (const Bytes& r : requests(msg_type))
            if (r[2] == type && r[3] == id) n++;
        return n;
    }
    // The sim's panel on its SysX ID page (engine 5: MIDI page 27).
    void sysx_page() {
        inst.panel.page = sim::PanelPage::midi_menu;
        inst.panel.midi_page = sim::panel_sysx_page(inst.settings.engine[0]);
    }
};
