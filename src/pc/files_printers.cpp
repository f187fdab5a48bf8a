// Where the printer devices go: PRN is LPT1 unless pc.cfg maps it; a printer
// is a host file (appended to) or a command that gets one job per run of
// output, ended as a spooler's time-out ends it.
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/files_internal.h"
#include "pc/pc.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pc {

static bool on_path(const std::string& prog) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t end = p.find(':', pos);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(pos, end - pos);
        if (!dir.empty() && access((dir + "/" + prog).c_str(), X_OK) == 0) return true;
        pos = end + 1;
    }
    return false;
}

// The headless PC never hands a job to a real spooler.
static std::string default_mapping(int code) {
    if (code == dev_lpt1 && !is_headless() && on_path("lp")) return "|lp";
    return code == dev_lpt2 ? "LPT2.TXT" : "LPT1.TXT";
}

static PrinterTarget target_of(int code, const std::string& value) {
    PrinterTarget t;
    t.code = code;
    std::string v = value.empty() ? default_mapping(code) : value;
    if (v[0] == '|') {
        t.pipe = true;
        t.target = v.substr(1);
    } else {
        t.target = v[0] == '/' ? v : files.root + "/" + v;
    }
    return t;
}

PrinterTarget printer_target(int device) {
    if (device == dev_prn) {
        std::string prn = cfg_get("prn", "lpt1");
        std::string key = upper(prn);
        if (key == "LPT1" || key.empty()) return printer_target(dev_lpt1);
        if (key == "LPT2") return printer_target(dev_lpt2);
        return target_of(dev_lpt1, prn);
    }
    return target_of(device, cfg_get(device == dev_lpt2 ? "lpt2" : "lpt1", ""));
}

// The command runs through the shell in the drive's root folder with the job
// on its standard input and its own output discarded, so that a spooler's
// chatter never reaches the screen.
int run_print_job(const std::string& command, const std::string& data) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[0], 0);
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        close(fds[0]);
        close(fds[1]);
        if (!files.root.empty()) (void)!chdir(files.root.c_str());
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fds[0]);
    // A command that ends without reading its job must not end the program.
    struct sigaction ign {
    }, old{};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old);
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        ssize_t w = write(fds[1], data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += (size_t)w;
    }
    close(fds[1]);
    sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return 0;
}

namespace {

constexpr uint64_t job_idle_us = 5'000'000; // a spooler's time-out

struct PrintJob {
    PrinterTarget target;
    std::string data;
    uint64_t last_write_us = 0;
};
PrintJob jobs[2]; // LPT1, LPT2

PrintJob& job_of(int device) {
    return jobs[device == dev_lpt2 ? 1 : 0];
}

// A command that fails is a printer that was not ready: the critical error
// is recorded for the next check of the program's.
void end_job(PrintJob& j) {
    if (j.data.empty()) return;
    std::string data;
    data.swap(j.data);
    if (run_print_job(j.target.target, data) != 0) critical(j.target.code, ENXIO, FileOp::close);
}

void end_idle_jobs() {
    for (PrintJob& j : jobs)
        if (!j.data.empty() && now_us() - j.last_write_us >= job_idle_us) end_job(j);
}

} // namespace

void print_job_written(int device) {
    job_of(device).last_write_us = now_us();
}

void print_job_add(const PrinterTarget& t, const std::string& data) {
    PrintJob& j = job_of(t.code);
    if (j.target.target != t.target) end_job(j); // pc.cfg now maps it elsewhere
    j.target = t;
    j.data += data;
    j.last_write_us = now_us();
    schedule_at(j.last_write_us + job_idle_us, end_idle_jobs);
}

void end_print_jobs() {
    for (PrintJob& j : jobs)
        end_job(j);
}

void print_jobs_drop() {
    for (PrintJob& j : jobs)
        j = PrintJob{};
}

} // namespace pc
