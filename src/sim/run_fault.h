// One fault for a run of a program, named by TAVRO_SIM_FAULT in the
// environment and armed when the instrument takes its first read request (the
// first object a COPY or a GET from the instrument reads): "repeat" sends the
// next packet twice, "late" holds it back 1.5 s, "stray" puts a data byte in
// front of the next answer, "ack" changes the number of the next ACK.
#pragma once
#include "sim/instrument.h"

namespace sim {

// False (nothing armed) when the variable is unset or names no fault.
bool arm_run_fault(Instrument& inst);

} // namespace sim
