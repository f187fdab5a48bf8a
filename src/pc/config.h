// PC settings from the optional pc.cfg in the starting folder: `key = value`
// lines. Only the PC is configured here; the system keeps its own settings in
// tavro.par.
#pragma once
#include <string>
#include <vector>

namespace pc {

std::string cfg_get(const std::string& key, const std::string& fallback);
long cfg_get_long(const std::string& key, long fallback);
void cfg_set(const std::string& key, const std::string& value); // tests and start-up
void cfg_load(const char* host_path);                           // a missing file changes nothing
void cfg_reset();                                               // forgets every setting
// The line of pc.cfg a key's value came from (0: not from the file).
int cfg_line(const std::string& key);
// What cfg_load found wrong, one text a mistake ("pc.cfg line 3: ...").
const std::vector<std::string>& cfg_mistakes();

// Names each mistake of pc.cfg on the screen, one key each, before the
// program's banner: those cfg_load found, and a MIDI device that could not
// be opened, with the raw MIDI devices and serial ports that exist. The
// program then goes on with what the PC made of the file.
void tell_config_mistakes();

} // namespace pc
