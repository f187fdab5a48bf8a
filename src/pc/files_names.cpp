// DOS names on the host: 8.3 rules, case-insensitive resolution one component
// at a time from the drive's root, and the current directory.
#include "pc/files_internal.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace pc {

// The single instance of the drive's state. The current directory is kept as upper-case keys, not
// host names, so each use looks the folders up on the host again.
FilesState files;

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for a negative char.
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

static bool dos_char(char c) {
    unsigned char u = (unsigned char)c;
    // This also turns away a zero byte, which strchr below would otherwise find as its terminator
    // and accept.
    if (u < 0x21 || u > 0x7E) return false;
    return std::isalnum(u) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// DOS cuts a longer name to 8 characters and a longer extension to 3.
bool dos_component(const std::string& text, NameComp* out, bool wildcards) {
    // These would fail the empty-name test below, since their first character is the dot.
    if (text == "." || text == "..") {
        out->key = out->typed = text;
        return true;
    }
    size_t dot = text.find('.');
    std::string base = text.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string::npos) return false;
    for (char c : base + ext)
        if (!dos_char(c) && !(wildcards && (c == '*' || c == '?'))) return false;
    // For example, "longfilename.text" gives the typed form "longfile.tex" and the key
    // "LONGFILE.TEX". A trailing dot is dropped, so "NAME." and "NAME" share a key.
    std::string typed = base.substr(0, 8);
    if (!ext.empty()) typed += "." + ext.substr(0, 3);
    out->typed = typed;
    out->key = upper(typed);
    return true;
}

// Stricter than dos_component: a host name that is too long is hidden, not cut. The upper-case
// form of a visible name is therefore exactly its key, which find_entry and the directory search
// depend on.
bool host_name_visible(const std::string& name) {
    if (name == "." || name == "..") return false;
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // dos_component drops a trailing dot, so no key could ever reach such a file.
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext)
        if (!dos_char(c)) return false;
    return true;
}

// Several host names may differ only in case: the exact text wins, else the
// first in byte order, so that one name always means the same file.
bool find_entry(const std::string& host_dir, const std::string& key, std::string* host_name) {
    DIR* d = opendir(host_dir.c_str());
    if (!d) return false;
    bool found = false;
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (!host_name_visible(n) || upper(n) != key) continue;
        // readdir promises no order, so each candidate is weighed against the best so far. Testing
        // best against key keeps a later name from displacing an exact match.
        if (!found || n == key || (best != key && n < best)) best = n;
        found = true;
    }
    closedir(d);
    // The output is left untouched when nothing matches.
    if (found) *host_name = best;
    return found;
}

// An empty list gives "C:\", the only result that ends in a backslash; DIR and A.TXT give
// "C:\DIR\A.TXT".
std::string dos_text(const std::vector<std::string>& keys) {
    std::string s = "C:\\";
    for (size_t i = 0; i < keys.size(); i++) {
        if (i) s += "\\";
        s += keys[i];
    }
    return s;
}

// stat follows links, so a link to a folder counts as one; any failure reads as false.
static bool is_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host folder of a list of directory keys below the root.
std::string host_dir_of(const std::vector<std::string>& keys, int* err) {
    *err = 0;
    std::string dir = files.root;
    for (const std::string& k : keys) {
        std::string n;
        // A file in the middle of the path fails just like a missing folder. The name appended
        // below is the host's own spelling, as the host may tell cases apart.
        if (!find_entry(dir, k, &n) || !is_dir(dir + "/" + n)) {
            *err = ENOENT;
            return "";
        }
        dir += "/" + n;
    }
    return dir;
}

// The components of a DOS name from the root, with . and .. applied; a name
// that climbs above the root or is not a DOS name fails.
bool split_dos_path(const char* name, std::vector<NameComp>* comps, int* err) {
    *err = ENOENT;
    // The error is preset above, so the failing returns need not set it; only a foreign drive
    // letter replaces it.
    if (!name) return false;
    std::string s = name;
    if (s.size() >= 2 && s[1] == ':') {
        if (std::toupper((unsigned char)s[0]) != 'C') {
            *err = ENODEV;
            return false;
        }
        s = s.substr(2);
    }
    comps->clear();
    size_t pos = 0;
    // Tested after the drive prefix is gone, so "C:FILE" is relative to the current directory and
    // "C:\FILE" is not.
    if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
        pos = 1;
    } else {
        for (const std::string& k : files.cwd)
            comps->push_back({k, k});
    }
    // One trailing separator leaves pos at the end and stops the loop, so "C:\DIR\" and "C:\DIR"
    // give the same list.
    while (pos < s.size()) {
        size_t end = s.find_first_of("\\/", pos);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(pos, end - pos);
        bool last = end == s.size();
        pos = end + 1;
        // Two separators in a row produce an empty part in the middle, which fails the name.
        if (part.empty()) {
            if (last) break; // a trailing backslash names the folder itself
            return false;
        }
        NameComp c;
        if (!dos_component(part, &c, false)) return false;
        if (c.key == ".") continue;
        // Applied to the list alone without consulting the host, so "NONE\..\A.TXT" works even
        // when NONE does not exist.
        if (c.key == "..") {
            if (comps->empty()) return false;
            comps->pop_back();
            continue;
        }
        comps->push_back(c);
    }
    *err = 0;
    return true;
}

// Expects upper case. One trailing colon and anything from the first dot on are ignored, so
// "LPT1:" and "NUL.TXT" both match.
int device_code(const std::string& key) {
    std::string k = key;
    if (!k.empty() && k.back() == ':') k.pop_back();
    k = k.substr(0, k.find('.'));
    static const struct {
        const char* name;
        int code;
    } devices[] = {{"PRN", dev_prn}, {"LPT1", dev_lpt1}, {"LPT2", dev_lpt2}, {"CON", dev_con},
                   {"NUL", dev_nul}, {"AUX", dev_com1},  {"COM1", dev_com1}, {"COM2", dev_com2}};
    for (const auto& d : devices)
        if (k == d.name) return d.code;
    return dev_none;
}

// Callers must test err before the other fields. A missing last component is not an error: err
// stays 0 and exists stays false.
Resolved resolve(const char* name) {
    Resolved r;
    // A device name stands for the device in every folder, whatever its extension.
    if (name) {
        std::string s = name;
        size_t cut = s.find_last_of("\\/");
        std::string last = upper(cut == std::string::npos ? s : s.substr(cut + 1));
        // Lets "C:PRN" reach the device table as "PRN".
        if (cut == std::string::npos && last.size() > 2 && last[1] == ':') last = last.substr(2);
        // Decided before the path is split, so the folders in front of a device name are not
        // checked.
        if (int code = device_code(last)) {
            r.device = code;
            r.key = last.substr(0, last.find_first_of(".:"));
            r.dos = r.key;
            r.exists = true;
            return r;
        }
    }
    std::vector<NameComp> comps;
    if (!split_dos_path(name, &comps, &r.err)) return r;
    std::vector<std::string> keys;
    for (const NameComp& c : comps)
        keys.push_back(c.key);
    r.dos = dos_text(keys);
    // The root has no last component, and the pop_back and back calls below need a non-empty list.
    if (comps.empty()) {
        r.host = files.root;
        r.exists = r.is_dir = true;
        return r;
    }
    // Only the parent folders must exist; the last component is looked up separately.
    keys.pop_back();
    std::string dir = host_dir_of(keys, &r.err);
    if (r.err) return r;
    r.key = comps.back().key;
    std::string n;
    if (find_entry(dir, r.key, &n)) {
        r.host = dir + "/" + n;
        r.exists = true;
        r.is_dir = is_dir(r.host);
    } else {
        // Uses the caller's spelling, so creating "new.txt" gives a lower-case host file while its
        // key is "NEW.TXT".
        r.host = dir + "/" + comps.back().typed;
    }
    return r;
}

int dos_getdisk() {
    return drive_c;
}

std::string dos_getcwd() {
    return dos_text(files.cwd);
}

int dos_chdir(const char* path) {
    std::vector<NameComp> comps;
    int err;
    if (!split_dos_path(path, &comps, &err)) {
        errno = err;
        return -1;
    }
    std::vector<std::string> keys;
    for (const NameComp& c : comps)
        keys.push_back(c.key);
    // Called only for its error: the host path is discarded because the current directory is
    // stored as keys.
    host_dir_of(keys, &err);
    if (err) {
        errno = err;
        return -1;
    }
    // Assigned after both checks, so a failed change leaves the current directory as it was.
    files.cwd = keys;
    return 0;
}

// An empty result means either an unresolvable name or a device. An absent file still yields the
// path it would be created at.
std::string dos_host_path(const char* name) {
    Resolved r = resolve(name);
    if (r.err || r.device) return "";
    return r.host;
}

// True for folders and devices as well as files.
bool dos_exists(const char* name) {
    Resolved r = resolve(name);
    return !r.err && r.exists;
}

} // namespace pc
