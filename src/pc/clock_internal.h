// The clock's side of the PC's waiting rules, shared by the keyboard, the
// headless script and the terminal: passive polls (key tests, tick reads)
// against activity (every other service point, delays), and the idle step
// that sleeps on the live PC and jumps ahead on the virtual clock.
#pragma once
#include <cstdint>

namespace pc {

void clock_reset(bool virtual_clock);
bool clock_is_virtual();

// A poll that only looks (a key test, a tick read): charged like a service
// point but not counted as something happening.
void clock_passive_point();
// A device poll (a port read, an sti with nothing to take): activity for the
// keyboard script, so key tests around it release no key, but it keeps a run
// of passive polls going, so that a wait loop of key tests, port polls and
// tick reads still sleeps (live) or jumps (virtual) at its tick reads.
void clock_poll_point();
// Passive polls in a row since the last activity.
int clock_passive_run();
// Grows at every activity, so a poller can tell whether anything happened.
uint64_t clock_activity_serial();
// Grows at every activity but device polls: a live wait loop that only
// looks at ports and keys is still waiting, and sleeps.
uint64_t clock_busy_serial();
// Live only: the third passive poll in a row and every one after it sleep
// like an idle step (a shift-state read repeated in a loop).
void clock_live_passive_wait();
// Live: sleep in poll() up to a millisecond; virtual: jump to the next
// timed event or tick. Ends the run with ScriptEnd when the program has idled
// past every time-out with the script spent.
void clock_idle_step();
// Key tests with the script spent and only looks between them (port reads,
// an sti): virtually, jumps ahead like an idle step, and ends the run once
// neither a key nor activity (a port write, a delay, a byte taken) has come
// for longer than any time-out: only looking at ports and keys that long is
// idling.
void clock_spent_wait();
// Until the next timed event, input or the deadline, whichever is first:
// live it sleeps in poll(), virtually the clock moves there. Inside a timed
// event or a service hook it does nothing.
void clock_wait_event(uint64_t deadline_us);
// A key reached the program: the stall count starts again.
void clock_note_key();

} // namespace pc
