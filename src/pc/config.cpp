// pc.cfg: `key = value` lines; '#' starts a comment; keys are not case
// sensitive; a later line wins.
#include "pc/config.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>

namespace pc {
namespace {

struct ConfigState {
    std::map<std::string, std::string> values;
};

ConfigState cfg;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        b++;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        e--;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string cfg_get(const std::string& key, const std::string& fallback) {
    auto it = cfg.values.find(lower(key));
    return it == cfg.values.end() ? fallback : it->second;
}

// Numbers in C notation, so addresses may be written 0x330.
long cfg_get_long(const std::string& key, long fallback) {
    std::string v = cfg_get(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return fallback;
    return n;
}

void cfg_set(const std::string& key, const std::string& value) {
    cfg.values[lower(trim(key))] = trim(value);
}

void cfg_load(const char* host_path) {
    std::ifstream in(host_path);
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        if (!key.empty()) cfg_set(key, line.substr(eq + 1));
    }
}

void cfg_reset() {
    cfg.values.clear();
}

} // namespace pc
