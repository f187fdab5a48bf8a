// Open files and devices of the PC. Writes go straight to the host so that a
// full disk shows as a short write at once, as on DOS; reads are buffered.
// Text mode writes CR LF for LF and reads without CR, stopping at ^Z.
#include "pc/console.h"
#include "pc/files_internal.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

constexpr size_t read_chunk = 4096;
constexpr int ctrl_z = 0x1A;

struct DosFile {
    int fd = -1;
    bool text = false;
    bool can_read = false;
    bool can_write = false;
    bool eof = false;
    bool error = false;
    Resolved name;
    uint8_t rbuf[read_chunk];
    size_t rpos = 0, rlen = 0;
    // a printer
    int device = dev_none;
    PrinterTarget printer;
    std::string job;
    bool created = false; // this open made the file
    // a file rewritten whole under a temporary name
    bool replace = false;
    bool failed = false;
    std::string temp_path;
};

static void fail_io(DosFile* f, int err, FileOp op) {
    f->error = true;
    critical(f->device, err, op);
    errno = err;
}

static DosFile* track(DosFile* f) {
    files.open.push_back(f);
    return f;
}

static void untrack(DosFile* f) {
    files.open.erase(std::remove(files.open.begin(), files.open.end(), f), files.open.end());
    delete f;
}

static void close_all_at_exit();

void files_set_root(const std::string& host_root) {
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(close_all_at_exit) == 0;
    files_reset();
    files.root = host_root;
    while (files.root.size() > 1 && files.root.back() == '/')
        files.root.pop_back();
}

// Open files are dropped without their pending printer jobs or replacements.
void files_reset() {
    while (!files.open.empty()) {
        DosFile* f = files.open.back();
        if (f->fd >= 0) close(f->fd);
        if (f->replace) unlink(f->temp_path.c_str());
        untrack(f);
    }
    files.cwd.clear();
    files.hook = nullptr;
    files.injections.clear();
    print_jobs_drop();
    printer_reset();
}

struct OpenMode {
    int flags = 0;
    bool text = true, read = false, write = false, ok = false;
};

static OpenMode parse_mode(const char* mode) {
    OpenMode m;
    if (!mode || !*mode) return m;
    bool plus = std::strchr(mode, '+') != nullptr;
    m.text = std::strchr(mode, 'b') == nullptr;
    m.ok = true;
    switch (mode[0]) {
    case 'r':
        m.flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        m.ok = false;
    }
    m.read = mode[0] == 'r' || plus;
    m.write = mode[0] != 'r' || plus;
    return m;
}

static DosFile* open_printer(DosFile* f) {
    if (!f->printer.pipe) {
        f->fd = open(f->printer.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (f->fd < 0) {
            // A printer that cannot be reached is not ready.
            fail_io(f, is_critical(errno) ? errno : ENXIO, FileOp::open_write);
            delete f;
            return nullptr;
        }
    }
    return track(f);
}

// PRN, LPT1 and LPT2 go where pc.cfg maps them; CON and NUL need no host
// file; a serial port never answers as a DOS device, so it is not ready.
static DosFile* open_device(const Resolved& r, bool text) {
    DosFile* f = new DosFile;
    f->name = r;
    f->device = r.device;
    if (is_printer(r.device)) {
        f->printer = printer_target(r.device);
        f->device = f->printer.code;
    }
    f->text = text;
    f->can_write = true;
    int err = injected(r, FileOp::open_write);
    if (!err && (r.device == dev_com1 || r.device == dev_com2)) err = ENXIO;
    if (err) {
        fail_io(f, err, FileOp::open_write);
        delete f;
        return nullptr;
    }
    if (is_printer(r.device)) return open_printer(f);
    f->can_read = true;
    return track(f);
}

static DosFile* open_host(const Resolved& r, const OpenMode& m) {
    FileOp op = m.write ? FileOp::open_write : FileOp::open_read;
    if (int err = injected(r, op)) {
        critical(dev_none, err, op);
        errno = err;
        return nullptr;
    }
    if (r.is_dir) {
        errno = EACCES;
        return nullptr;
    }
    int fd = open(r.host.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        critical(dev_none, err, op);
        errno = err;
        return nullptr;
    }
    DosFile* f = new DosFile;
    f->fd = fd;
    f->name = r;
    f->created = !r.exists;
    f->text = m.text;
    f->can_read = m.read;
    f->can_write = m.write;
    return track(f);
}

DosFile* dos_fopen(const char* name, const char* mode) {
    OpenMode m = parse_mode(mode);
    Resolved r = resolve(name);
    if (!m.ok || r.err) {
        errno = m.ok ? r.err : EINVAL;
        return nullptr;
    }
    if (r.device) return open_device(r, m.text);
    if (!r.exists && !(m.flags & O_CREAT)) {
        errno = ENOENT;
        return nullptr;
    }
    return open_host(r, m);
}

// The temporary file lies beside the old one (so the rename stays on one file
// system) under a name that is not 8.3, so no directory search shows it.
DosFile* dos_fcreate_replace(const char* name, bool text) {
    Resolved r = resolve(name);
    if (r.err) {
        errno = r.err;
        return nullptr;
    }
    if (r.device) return open_device(r, text);
    if (r.is_dir) {
        errno = EACCES;
        return nullptr;
    }
    if (int err = injected(r, FileOp::open_write)) {
        critical(dev_none, err, FileOp::open_write);
        errno = err;
        return nullptr;
    }
    std::string dir = r.host.substr(0, r.host.rfind('/'));
    std::string tmpl = dir + "/.tavro-XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back(0);
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        critical(dev_none, err, FileOp::open_write);
        errno = err;
        return nullptr;
    }
    struct stat st;
    mode_t mode;
    if (stat(r.host.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    DosFile* f = new DosFile;
    f->fd = fd;
    f->name = r;
    f->text = text;
    f->can_write = true;
    f->replace = true;
    f->temp_path = path.data();
    return track(f);
}

// Unread buffered bytes are given back to the host position before a write or seek.
static void drop_read_buffer(DosFile* f) {
    if (f->rlen > f->rpos && f->fd >= 0) lseek(f->fd, -(off_t)(f->rlen - f->rpos), SEEK_CUR);
    f->rpos = f->rlen = 0;
}

static bool fill(DosFile* f) {
    if (f->device == dev_con || f->device == dev_nul) f->eof = true; // nothing to read
    if (f->fd < 0 || !f->can_read) return false;
    if (int err = injected(f->name, FileOp::read)) {
        fail_io(f, err, FileOp::read);
        return false;
    }
    ssize_t n;
    do {
        n = read(f->fd, f->rbuf, read_chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fail_io(f, errno, FileOp::read);
        return false;
    }
    if (n == 0) {
        f->eof = true;
        return false;
    }
    f->rpos = 0;
    f->rlen = (size_t)n;
    return true;
}

// One byte as the mode gives it: EOF at the end, or at ^Z in text mode.
static int get_byte(DosFile* f) {
    for (;;) {
        if (f->eof) return EOF;
        if (f->rpos == f->rlen && !fill(f)) return EOF;
        int c = f->rbuf[f->rpos++];
        if (!f->text) return c;
        if (c == '\r') continue;
        if (c == ctrl_z) {
            f->eof = true;
            return EOF;
        }
        return c;
    }
}

static void unget_byte(DosFile* f) {
    if (f->rpos > 0) f->rpos--;
}

// Writes raw bytes; returns how many went out. A full disk stops short
// without a critical error; an I/O error reaches the hook.
static size_t put_raw(DosFile* f, const uint8_t* p, size_t n) {
    if (int err = injected(f->name, FileOp::write)) {
        if (err == ENOSPC || err == EFBIG) {
            errno = err;
            f->error = true;
            return 0;
        }
        fail_io(f, err, FileOp::write);
        return 0;
    }
    if (f->device == dev_nul) return n;
    if (f->device == dev_con) {
        for (size_t i = 0; i < n; i++)
            con_putch(p[i]);
        return n;
    }
    if (f->device && f->printer.pipe) {
        f->job.append((const char*)p, n);
        print_job_written(f->device);
        return n;
    }
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(f->fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            int err = w < 0 ? errno : ENOSPC;
            if (err == ENOSPC || err == EFBIG)
                errno = err, f->error = true;
            else
                fail_io(f, err, FileOp::write);
            break;
        }
        done += (size_t)w;
    }
    return done;
}

// Returns how many of the caller's bytes went out whole (an LF counts only
// when its CR LF did).
static size_t put_bytes(DosFile* f, const void* buf, size_t n) {
    if (!f->can_write || n == 0) return 0;
    drop_read_buffer(f);
    const uint8_t* p = (const uint8_t*)buf;
    size_t written;
    if (!f->text) {
        written = put_raw(f, p, n);
    } else {
        std::vector<uint8_t> out;
        std::vector<size_t> ends;
        out.reserve(n + n / 8 + 2);
        ends.reserve(n);
        for (size_t i = 0; i < n; i++) {
            if (p[i] == '\n') out.push_back('\r');
            out.push_back(p[i]);
            ends.push_back(out.size());
        }
        size_t raw = put_raw(f, out.data(), out.size());
        written = (size_t)(std::upper_bound(ends.begin(), ends.end(), raw) - ends.begin());
    }
    if (written < n) f->failed = true;
    return written;
}

size_t dos_fread(void* buf, size_t size, size_t n, DosFile* f) {
    if (!f || size == 0 || n == 0 || n > SIZE_MAX / size) return 0;
    uint8_t* p = (uint8_t*)buf;
    size_t want = size * n, got = 0;
    if (!f->text) {
        while (got < want) {
            if (f->rpos == f->rlen && (f->eof || !fill(f))) break;
            size_t k = std::min(want - got, f->rlen - f->rpos);
            std::memcpy(p + got, f->rbuf + f->rpos, k);
            f->rpos += k;
            got += k;
        }
    } else {
        int c;
        while (got < want && (c = get_byte(f)) != EOF)
            p[got++] = (uint8_t)c;
    }
    return got / size;
}

size_t dos_fwrite(const void* buf, size_t size, size_t n, DosFile* f) {
    if (!f || size == 0 || n == 0 || n > SIZE_MAX / size) return 0;
    return put_bytes(f, buf, size * n) / size;
}

char* dos_fgets(char* buf, int n, DosFile* f) {
    if (!f || n <= 0) return nullptr;
    int i = 0, c = 0;
    while (i < n - 1 && (c = get_byte(f)) != EOF) {
        buf[i++] = (char)c;
        if (c == '\n') break;
    }
    buf[i] = 0;
    return i == 0 ? nullptr : buf;
}

int dos_fgetc(DosFile* f) {
    return f ? get_byte(f) : EOF;
}

int dos_fputc(int c, DosFile* f) {
    uint8_t b = (uint8_t)c;
    return f && put_bytes(f, &b, 1) == 1 ? b : EOF;
}

int dos_fputs(const char* s, DosFile* f) {
    size_t n = std::strlen(s);
    if (!f) return EOF;
    if (n == 0) return 0;
    return put_bytes(f, s, n) == n ? (int)n : EOF;
}

int dos_fprintf(DosFile* f, const char* fmt, ...) {
    va_list ap, ap2;
    va_start(ap, fmt);
    va_copy(ap2, ap);
    int len = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (len < 0 || !f) {
        va_end(ap2);
        return EOF;
    }
    std::vector<char> s((size_t)len + 1);
    vsnprintf(s.data(), s.size(), fmt, ap2);
    va_end(ap2);
    return put_bytes(f, s.data(), (size_t)len) == (size_t)len ? len : EOF;
}

// "%ld": blanks skipped, an optional sign, digits; the byte after the number
// stays to be read. 1 read, 0 no number there, EOF at the end. A number out of
// range stands at LONG_MAX or LONG_MIN, as strtol gives it.
int dos_fscanf_long(DosFile* f, long* v) {
    if (!f) return EOF;
    int c;
    do {
        c = get_byte(f);
    } while (c != EOF && std::strchr(" \t\n\v\f\r", c));
    if (c == EOF) return EOF;
    bool neg = false, any = false;
    if (c == '-' || c == '+') {
        neg = c == '-';
        c = get_byte(f);
    }
    const unsigned long limit = neg ? (unsigned long)LONG_MAX + 1 : (unsigned long)LONG_MAX;
    unsigned long val = 0;
    while (c != EOF && c >= '0' && c <= '9') {
        unsigned long digit = (unsigned long)(c - '0');
        val = val > (limit - digit) / 10 ? limit : val * 10 + digit;
        any = true;
        c = get_byte(f);
    }
    if (c != EOF) unget_byte(f);
    if (!any) return 0;
    *v = !neg ? (long)val : val == limit ? LONG_MIN : -(long)val;
    return 1;
}

int dos_fseek(DosFile* f, long off, int whence) {
    if (!f || f->fd < 0 || f->device) return -1;
    if (whence == SEEK_CUR) off -= (long)(f->rlen - f->rpos);
    f->rpos = f->rlen = 0;
    if (lseek(f->fd, off, whence) < 0) return -1;
    f->eof = false;
    return 0;
}

long dos_ftell(DosFile* f) {
    if (!f || f->fd < 0 || f->device) return -1;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    return pos < 0 ? -1 : (long)(pos - (off_t)(f->rlen - f->rpos));
}

long dos_filelength(DosFile* f) {
    struct stat st;
    if (!f || f->fd < 0 || fstat(f->fd, &st) != 0) return -1;
    return (long)st.st_size;
}

int dos_feof(DosFile* f) {
    return f && f->eof ? 1 : 0;
}
int dos_ferror(DosFile* f) {
    return f && f->error ? 1 : 0;
}

// Closes the host side; false when the close itself failed.
static bool close_host(DosFile* f) {
    bool ok = true;
    if (int err = injected(f->name, FileOp::close)) {
        fail_io(f, err, FileOp::close);
        ok = false;
    }
    if (f->fd >= 0 && close(f->fd) != 0) {
        fail_io(f, errno, FileOp::close);
        ok = false;
    }
    f->fd = -1;
    return ok;
}

int dos_fcommit(DosFile* f) {
    if (!f) return -1;
    if (!f->replace) return dos_fclose(f) == 0 ? 0 : -1;
    bool ok = close_host(f) && !f->failed && !f->error;
    if (ok && rename(f->temp_path.c_str(), f->name.host.c_str()) != 0) {
        critical(dev_none, errno, FileOp::close);
        ok = false;
    }
    if (!ok) unlink(f->temp_path.c_str());
    untrack(f);
    return ok ? 0 : -1;
}

void dos_fdiscard(DosFile* f) {
    if (!f) return;
    if (!f->replace) {
        dos_fclose(f);
        return;
    }
    if (f->fd >= 0) close(f->fd);
    unlink(f->temp_path.c_str());
    untrack(f);
}

// Writes are not held back, so only an earlier short or failed write shows.
int dos_fflush(DosFile* f) {
    return f && !f->failed && !f->error ? 0 : EOF;
}

int dos_fclose(DosFile* f) {
    if (!f) return EOF;
    if (f->replace) return dos_fcommit(f) == 0 ? 0 : EOF;
    bool ok = close_host(f);
    if (f->device && f->printer.pipe && !f->job.empty()) print_job_add(f->printer, f->job);
    untrack(f);
    return ok ? 0 : EOF;
}

void dos_fclose_failed(DosFile* f) {
    if (!f) return;
    if (f->replace) return dos_fdiscard(f);
    bool remove_it = f->created && !f->device;
    std::string host = f->name.host;
    dos_fclose(f);
    if (remove_it) unlink(host.c_str());
}

// A program that exits with files open has them closed, as DOS does, and
// the printers' open jobs go out; a file being replaced keeps its old
// contents. The headless PC's exit unwinds to the test instead.
static void close_all_at_exit() {
    if (is_headless()) return;
    while (!files.open.empty()) {
        DosFile* f = files.open.back();
        if (f->replace)
            dos_fdiscard(f);
        else
            dos_fclose(f);
    }
    end_print_jobs();
}

static int change_fails(const Resolved& r, FileOp op) {
    if (r.err) return r.err;
    if (int err = injected(r, op)) {
        critical(dev_none, err, op);
        return err;
    }
    return 0;
}

int dos_remove(const char* name) {
    Resolved r = resolve(name);
    int err = change_fails(r, FileOp::remove);
    if (!err && (!r.exists || r.device)) err = ENOENT;
    if (!err && r.is_dir) err = EACCES;
    if (!err && unlink(r.host.c_str()) != 0) {
        err = errno;
        critical(dev_none, err, FileOp::remove);
    }
    errno = err;
    return err ? -1 : 0;
}

// As on DOS, the new name must not exist yet.
int dos_rename(const char* from, const char* to) {
    Resolved a = resolve(from), b = resolve(to);
    int err = change_fails(a, FileOp::rename);
    if (!err && (!a.exists || a.device)) err = ENOENT;
    if (!err) err = b.err;
    if (!err && (b.exists || b.device)) err = EACCES;
    if (!err && rename(a.host.c_str(), b.host.c_str()) != 0) {
        err = errno;
        critical(dev_none, err, FileOp::rename);
    }
    errno = err;
    return err ? -1 : 0;
}

} // namespace pc
