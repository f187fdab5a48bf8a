// BRISTAN on the live PC, with the simulated instrument at the far end of the
// MIDI wire, holding its default bank (pc.cfg may name another far end;
// TAVRO_SIM_READING and TAVRO_SIM_FAULT set the simulator, docs/sim.md).
// The command line is not used.
#include "editions/editions.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "app/main.h"
#include "sim/instrument.h"
#include "sim/run_fault.h"

int main() {
    if (!pc::boot_live()) return 1;
    static sim::Instrument instrument;
    sim::store_default_bank(instrument.store, instrument.settings.device_id);
    sim::attach_to_wire(instrument);
    sim::arm_run_fault(instrument);
    pc::dos_exit(tavro_main(bristan_edition));
}
