// The headless keyboard script as the keyboard and the clock see it.
#pragma once

namespace pc {

void headless_reset();
// Releases the next untimed script entry (shift changes first, then one key
// or Ctrl-Break) into the BIOS queue. False when nothing was released.
bool headless_release();
// No key is left to come, untimed or timed.
bool headless_script_spent();

} // namespace pc
