// PC settings from the optional pc.cfg in the starting folder: `key = value`
// lines. Only the PC is configured here; the system keeps its own settings in
// tavro.par.
#pragma once
#include <string>

namespace pc {

std::string cfg_get(const std::string& key, const std::string& fallback);
long cfg_get_long(const std::string& key, long fallback);
void cfg_set(const std::string& key, const std::string& value); // tests and start-up
void cfg_load(const char* host_path);                           // a missing file changes nothing
void cfg_reset();                                               // forgets every setting

} // namespace pc
