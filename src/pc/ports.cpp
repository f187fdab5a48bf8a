#include "pc/ports.h"

#include "pc/clock.h"

namespace pc {

namespace {

struct PortRange {
    uint16_t first;
    uint16_t count;
    PortRead in;
    PortWrite out;
};

struct PortBus {
    std::vector<PortRange> ranges; // newest last; searched from the end
    bool tracing = false;
    std::vector<PortAccess> trace;
};

PortBus bus;

const PortRange* find_range(uint16_t port) {
    for (auto it = bus.ranges.rbegin(); it != bus.ranges.rend(); ++it)
        if (port >= it->first && port - it->first < it->count) return &*it;
    return nullptr;
}

} // namespace

uint8_t port_in(uint16_t port) {
    clock_poll_point();
    const PortRange* r = find_range(port);
    if (!r || !r->in) return 0xFF;
    return r->in(port);
}

// The service point comes after the write, so that an EOI or an unmask takes
// effect at once, as at the next instruction boundary.
void port_out(uint16_t port, uint8_t value) {
    if (bus.tracing) bus.trace.push_back({port, value});
    const PortRange* r = find_range(port);
    if (r && r->out) r->out(port, value);
    service_point();
}

void port_map(uint16_t first, uint16_t count, PortRead in, PortWrite out) {
    bus.ranges.push_back({first, count, std::move(in), std::move(out)});
}

void port_unmap(uint16_t first, uint16_t count) {
    std::erase_if(bus.ranges,
                  [&](const PortRange& r) { return r.first == first && r.count == count; });
}

bool port_mapped(uint16_t port) {
    return find_range(port) != nullptr;
}

void port_trace(bool on) {
    bus.tracing = on;
    bus.trace.clear();
}

const std::vector<PortAccess>& port_writes() {
    return bus.trace;
}

void ports_reset() {
    bus = PortBus{};
}

} // namespace pc
