// First/next directory search. DOS compares names in their 11-character form
// (name padded to 8, extension to 3): '*' fills the rest of its field with
// '?', and '?' matches any character, the padding included.
#include "pc/files_internal.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

// Length of the compared form, which holds no dot. dos_findnext also uses it to recognise a block
// whose search never got as far as forming a pattern.
constexpr int fcb_len = 11;

static std::string fcb_form(const std::string& name) {
    std::string out(fcb_len, ' ');
    // Split at the first dot, "." would come out all blanks and ".." as a lone dot in the
    // extension field.
    if (name == "." || name == "..") return out.replace(0, name.size(), name);
    size_t dot = name.find('.');
    std::string fields[2] = {name.substr(0, dot),
                             dot == std::string::npos ? "" : name.substr(dot + 1)};
    const size_t start[2] = {0, 8}, width[2] = {8, 3};
    for (int k = 0; k < 2; k++) {
        for (size_t i = 0; i < fields[k].size() && i < width[k]; i++) {
            if (fields[k][i] == '*') {
                for (size_t j = i; j < width[k]; j++)
                    out[start[k] + j] = '?';
                break;
            }
            out[start[k] + i] = (char)std::toupper((unsigned char)fields[k][i]);
        }
    }
    return out;
}

// Both arguments must already be in fcb_form. Since '?' accepts a blank, "*.*" also matches a name
// with no extension.
static bool fcb_match(const std::string& pattern, const std::string& name) {
    for (int i = 0; i < fcb_len; i++)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

struct FoundEntry {
    std::string name;
    uint8_t attrib;
    uint32_t size;
};

// The folder's visible entries, sorted, one per name; directories only when
// asked for (with . and .. below the root), as DOS gives them.
static std::vector<FoundEntry> list_dir(const std::string& dir, bool dirs) {
    std::vector<FoundEntry> out;
    if (dirs && dir != files.root) {
        out.push_back({".", fa_direc, 0});
        out.push_back({"..", fa_direc, 0});
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (host_name_visible(e->d_name)) names.push_back(e->d_name);
    closedir(d);
    // Byte order puts upper case first, so of two files README and readme the first is kept, the
    // same one find_entry picks.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string key = upper(n);
        if (std::any_of(out.begin(), out.end(), [&](const FoundEntry& f) { return f.name == key; }))
            continue;
        struct stat st;
        std::string path = dir + "/" + n;
        // An entry that has vanished since readdir, or a link to nothing, is left out.
        if (stat(path.c_str(), &st) != 0) continue;
        bool is_dir = S_ISDIR(st.st_mode);
        if (is_dir && !dirs) continue;
        uint8_t attrib = is_dir ? fa_direc : fa_arch;
        if (!is_dir && access(path.c_str(), W_OK) != 0) attrib |= fa_rdonly;
        // Clamped, not wrapped: a 5 GiB file reports 4294967295 bytes.
        uint32_t size = is_dir ? 0 : (uint32_t)std::min<off_t>(st.st_size, UINT32_MAX);
        out.push_back({key, attrib, size});
    }
    // Upper-casing changes the order: host names "Z" and "a" sort that way round, their keys the
    // other.
    std::sort(out.begin(), out.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return out;
}

// The folder is read again on each call and nothing stays open between calls. The position is just
// a count of matches already given, so it relies on list_dir's fixed order.
int dos_findnext(FindBlock* fb) {
    if (!fb || fb->pattern.size() != fcb_len) return -1;
    std::vector<FoundEntry> entries = list_dir(fb->pattern_dir, fb->want_attrib & fa_direc);
    int i = 0;
    for (const FoundEntry& e : entries) {
        if (!fcb_match(fb->pattern, fcb_form(e.name))) continue;
        // With next_index 2, matches 0 and 1 are passed over, the third is returned and 3 is
        // stored.
        if (i++ < fb->next_index) continue;
        fb->next_index = i;
        std::snprintf(fb->name, sizeof fb->name, "%s", e.name.c_str());
        fb->attrib = e.attrib;
        fb->size = e.size;
        return 0;
    }
    errno = ENOENT;
    return -1;
}

int dos_findfirst(const char* pattern, FindBlock* fb, int attrib) {
    if (!fb) return -1;
    // Cleared before anything can fail, so that dos_findnext refuses the block after an early
    // return.
    fb->pattern.clear();
    fb->next_index = 0;
    fb->want_attrib = attrib;
    fb->name[0] = 0;
    errno = ENOENT;
    if (!pattern) return -1;
    // A search for the volume label alone finds nothing: the drive has none.
    if (attrib == fa_label) return -1;
    std::string s = pattern;
    // The colon counts as a separator, so "C:*.TXT" splits into "C:" and "*.TXT", and "C:" alone
    // then means the current directory.
    size_t cut = s.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "" : s.substr(0, cut + 1);
    std::string last = cut == std::string::npos ? s : s.substr(cut + 1);
    NameComp c;
    // Wildcards are accepted in the last component only; split_dos_path rejects them in the folder
    // part.
    if (last.empty() || !dos_component(last, &c, true)) return -1;
    std::vector<NameComp> comps;
    int err;
    if (!split_dos_path(dir.c_str(), &comps, &err)) return -1;
    std::vector<std::string> keys;
    for (const NameComp& k : comps)
        keys.push_back(k.key);
    fb->pattern_dir = host_dir_of(keys, &err);
    if (err) return -1;
    fb->pattern = fcb_form(c.key);
    return dos_findnext(fb);
}

} // namespace pc
