// The critical-error path of the PC's files, and the test knob that makes
// file operations fail.
#include "pc/files_internal.h"
#include <cerrno>

namespace pc {

void set_critical_error_hook(CritHook h) {
    files.hook = h;
}

bool is_critical(int err) {
    return err == EIO || err == EROFS || err == ENXIO;
}

static int crit_code(int err, FileOp op) {
    if (err == EROFS) return crit_write_protect;
    if (err == ENXIO) return crit_not_ready;
    if (op == FileOp::read) return crit_read_fault;
    if (op == FileOp::write || op == FileOp::close) return crit_write_fault;
    return crit_general;
}

// DOS asks the handler, which answers ignore: the call then fails normally.
void critical(int device, int err, FileOp op) {
    if (!is_critical(err) || !files.hook) return;
    if (device == dev_none)
        files.hook(CritKind::disk, drive_c, crit_code(err, op));
    else
        files.hook(CritKind::device, device, crit_code(err, op));
}

// Which operations an injected error can hit: a full disk only fails writes,
// a read-only file system only what changes the disk.
static bool applies(int err, FileOp op) {
    switch (err) {
    case ENOSPC:
    case EFBIG:
        return op == FileOp::write;
    case EROFS:
        return op != FileOp::open_read && op != FileOp::read;
    default:
        return true;
    }
}

int injected_name(const std::string& dos, const std::string& key, FileOp op) {
    for (size_t i = 0; i < files.injections.size(); i++) {
        FilesState::Injection& in = files.injections[i];
        bool full = in.name.find_first_of("\\:") != std::string::npos;
        if ((full ? dos : key) != in.name || !applies(in.err, op)) continue;
        int err = in.err;
        if (--in.n <= 0) files.injections.erase(files.injections.begin() + (long)i);
        return err;
    }
    return 0;
}

int injected(const Resolved& r, FileOp op) {
    return injected_name(r.dos, r.key, op);
}

void inject_file_error(const char* name, int err, int n) {
    if (!name) {
        files.injections.clear();
        return;
    }
    std::string key = upper(name);
    std::vector<NameComp> comps;
    int e;
    if (key.find_first_of("\\:") != std::string::npos && split_dos_path(name, &comps, &e)) {
        std::vector<std::string> keys;
        for (const NameComp& c : comps)
            keys.push_back(c.key);
        key = dos_text(keys);
    }
    for (size_t i = files.injections.size(); i-- > 0;)
        if (files.injections[i].name == key)
            files.injections.erase(files.injections.begin() + (long)i);
    if (n > 0) files.injections.push_back({key, err, n});
}

} // namespace pc
