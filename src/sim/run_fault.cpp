/*
 * Finds the named fault in a table and hooks the instrument's on_message, so that the matching
 * fault counters are set once, at the first read request.
 */
#include "sim/run_fault.h"

#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

using Arm = void (*)(Faults&);

struct NamedFault {
    const char* name;
    Arm arm;
};

const NamedFault named_faults[] = {
    {"repeat", [](Faults& f) { f.repeat_packets = 1; }},
    {"late",
     [](Faults& f) {
         f.late_packets = 1;
         f.late_us = 1500000;
     }},
    {"stray", [](Faults& f) { f.stray = {0x35}; }},
    {"ack", [](Faults& f) { f.corrupt_acks = 1; }},
};

} // namespace

bool arm_run_fault(Instrument& inst) {
    const char* name = std::getenv("TAVRO_SIM_FAULT");
    if (!name) return false;
    for (const NamedFault& n : named_faults) {
        if (std::strcmp(n.name, name) != 0) continue;
        // The flag lives in the closure, so later read requests leave the counters alone; the
        // assignment replaces a hook set before.
        inst.on_message = [arm = n.arm, armed = false](Instrument& i,
                                                       const LoggedMessage& m) mutable {
            // The size test must precede the read of payload[1].
            bool read_request = m.kind == MsgKind::packet && m.payload.size() > 1 && m.payload[1] == 2;
            if (armed || !read_request) return;
            armed = true;
            arm(i.faults);
        };
        return true;
    }
    return false;
}

} // namespace sim
