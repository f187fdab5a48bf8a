// pc.cfg: `key = value` lines; '#' starts a comment; keys are not case
// sensitive; a later line wins. Every line is checked as it is read: a line
// without '=', a key the PC does not know and a value it cannot take are
// kept as mistakes, each with its line, for the start-up to name.
#include "pc/config.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>

namespace pc {
namespace {

// Parses the settings file into a map of texts and answers look-ups from it. cfg_load splits each
// line into key and value, stores them through cfg_set, notes the line number, then lets
// check_line find the key in the rules table and run its check. Checking only adds to the list of
// mistakes: a value stays stored even when its check fails, so readers must cope with a bad one.
// The state lives in the one cfg object, which cfg_reset replaces whole.
struct ConfigState {
    std::map<std::string, std::string> values;
    std::map<std::string, int> line_of; // the line a key's value came from
    std::vector<std::string> mistakes;
};

ConfigState cfg;

std::string trim(const std::string& s) {
    // b and e bound the kept part, e excluded; a text of blanks ends with b == e and gives "". The
    // casts matter because isspace is undefined for negative char values.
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

// ---- the values each key takes; "" when the value is good, else what is wrong

// A number that fills its text: hex or decimal as asked.
bool whole_number(const std::string& s, int base, long* n) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old error has to be cleared first. With "12x" in
    // base 10, end stops at the x and the test below fails; a number too large for long sets
    // ERANGE.
    errno = 0;
    *n = std::strtol(s.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

std::vector<std::string> fields_of(const std::string& v) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t comma = v.find(',', at);
        // The last field runs to the end of the text, as substr takes npos for a count. "330,"
        // gives "330" and "", and an empty text gives one empty field, so callers can read f[0]
        // without asking for the size.
        out.push_back(trim(v.substr(at, comma == std::string::npos ? comma : comma - at)));
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

std::string check_base(const std::string& s) {
    long n;
    // Base 16 takes the digits with or without a prefix: "330" and "0x330" are both 816.
    if (!whole_number(s, 16, &n) || n < 0 || n > 0xFFFF)
        return "the address '" + s + "' is no hex port address (such as 330)";
    return "";
}

std::string check_irq(const std::string& s) {
    long n;
    if (lower(s) == "none") return "";
    if (!whole_number(s, 10, &n) || n < 0 || n > 15)
        return "IRQ " + s + " is not 0 to 15 (or none); the card gets no interrupt line";
    return "";
}

// base[,irq]: the cards and the serial ports.
std::string check_card(const std::string& v, size_t most_fields) {
    if (lower(v) == "none") return "";
    std::vector<std::string> f = fields_of(v);
    // Only the first two fields are checked here; a third, where most_fields admits one, is left
    // to the caller.
    if (f.size() > most_fields) return "too many values";
    std::string why = check_base(f[0]);
    if (why.empty() && f.size() > 1) why = check_irq(f[1]);
    return why;
}

std::string check_sblaster(const std::string& v) {
    std::string why = check_card(v, 3);
    std::vector<std::string> f = fields_of(v);
    // "none" and a value without a version have fewer than three fields and end here.
    if (!why.empty() || f.size() < 3) return why;
    // "2.01" splits at the dot into major 2 and minor 1, read in base 10. A bare "2" passes as
    // well, but "2." fails on its empty minor.
    size_t dot = f[2].find('.');
    long major, minor = 0;
    bool ok = whole_number(f[2].substr(0, dot), 10, &major) && major >= 0 && major <= 255;
    if (ok && dot != std::string::npos)
        ok = whole_number(f[2].substr(dot + 1), 10, &minor) && minor >= 0 && minor <= 255;
    return ok ? "" : "the DSP version '" + f[2] + "' is not major.minor (such as 2.01)";
}

std::string check_midiator(const std::string& v) {
    if (lower(v) == "none") return "";
    std::vector<std::string> f = fields_of(v);
    long n;
    if (f.size() > 2) return "too many values";
    if (!whole_number(f[0], 10, &n) || (n != 1 && n != 2))
        return "the COM port '" + f[0] + "' is not 1 or 2";
    if (f.size() > 1 && (!whole_number(f[1], 10, &n) || n < 0 || n > 255))
        return "the model '" + f[1] + "' is no model number (such as 103)";
    return "";
}

std::string check_present(const std::string& v) {
    std::string l = lower(v);
    for (const char* ok : {"yes", "1", "present", "none", "no", "0"})
        if (l == ok) return "";
    return "'" + v + "' is neither yes nor none";
}

std::string check_midi(const std::string& v) {
    return v.empty() ? "no wire named (sim, loop, none or a device path)" : "";
}

std::string check_printer(const std::string& v) {
    if (v.empty() || v == "|") return "no file, device or |command named";
    return "";
}

struct KeyRule {
    const char* key;
    std::string (*check)(const std::string& value);
};

// base[,irq]: the MPU-401, the Music Feature card and the serial ports.
std::string check_base_irq(const std::string& v) {
    return check_card(v, 2);
}

// Keys must be in lower case here, because check_line compares them exactly with a key that
// cfg_load has already lowered. The order of the table is also the order in which the unknown-key
// message lists them.
const KeyRule rules[] = {
    {"midi", check_midi},           {"mpu401", check_base_irq},
    {"sblaster", check_sblaster},   {"musicfeature", check_base_irq},
    {"com1", check_base_irq},       {"com2", check_base_irq},
    {"midiator", check_midiator},   {"c1", check_present},
    {"mediavision", check_present}, {"prn", check_printer},
    {"lpt1", check_printer},        {"lpt2", check_printer},
};

void mistake(int line, const std::string& what) {
    cfg.mistakes.push_back("pc.cfg line " + std::to_string(line) + ": " + what);
}

void check_line(int line, const std::string& key, const std::string& value) {
    for (const KeyRule& r : rules) {
        if (key != r.key) continue;
        std::string why = r.check(value);
        if (!why.empty()) mistake(line, key + " = " + value + ": " + why);
        return;
    }
    std::string keys;
    for (const KeyRule& r : rules)
        keys += (keys.empty() ? "" : ", ") + std::string(r.key);
    mistake(line, "unknown key '" + key + "' (the keys are " + keys + ")");
}

} // namespace

std::string cfg_get(const std::string& key, const std::string& fallback) {
    // A key that is present with an empty value gives that empty text, not the fallback;
    // cfg_get_long does fall back then.
    auto it = cfg.values.find(lower(key));
    return it == cfg.values.end() ? fallback : it->second;
}

// Numbers in C notation, so addresses may be written 0x330.
long cfg_get_long(const std::string& key, long fallback) {
    std::string v = cfg_get(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the notation: "0x330" is 816, "330" is 330 and "010" is 8.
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
    // n counts blank and faulty lines too, because continue still runs n++. A file that does not
    // open fails the first getline, so the loop never starts.
    for (int n = 1; std::getline(in, line); n++) {
        // The comment is cut before '=' is looked for, so "# a = b" is just a blank line and no
        // value can hold a '#'. Only the first '=' splits; later ones stay in the value.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (!trim(line).empty()) mistake(n, "'" + trim(line) + "' is no `key = value` line");
            continue;
        }
        std::string key = lower(trim(line.substr(0, eq)));
        if (key.empty()) {
            mistake(n, "no key before '='");
            continue;
        }
        cfg_set(key, line.substr(eq + 1));
        // Noted here and not in cfg_set, so a key set only by code has no line. A repeated key
        // replaces both value and line, while a mistake noted for the earlier line remains.
        cfg.line_of[key] = n;
        check_line(n, key, trim(line.substr(eq + 1)));
    }
}

int cfg_line(const std::string& key) {
    auto it = cfg.line_of.find(lower(key));
    return it == cfg.line_of.end() ? 0 : it->second;
}

const std::vector<std::string>& cfg_mistakes() {
    return cfg.mistakes;
}

void cfg_reset() {
    cfg = ConfigState{};
}

} // namespace pc
