/*
 * Joins the wire and an instrument in both directions, one statement for each.
 */
#include "sim/instrument.h"

namespace sim {

void attach_to_wire(Instrument& inst) {
    inst.send = pc::wire_peer_send;
    pc::wire_attach_peer(&inst);
}

} // namespace sim
