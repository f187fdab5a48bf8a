// Child programs: the DOS path is resolved like any DOS name, the program
// runs with the terminal handed over and is waited for.
#include "pc/files_internal.h"
#include "pc/pc.h"
#include "pc/process.h"
#include "pc/terminal.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pc {

constexpr int abnormal_status = 3;

// The loader tries the executable extension first, then the bare name (the
// run folder's MADRIGO is a link without one).
static std::string find_program(const char* dos_path) {
    std::string name = dos_path ? dos_path : "";
    size_t cut = name.find_last_of("\\/:");
    bool has_ext = name.find('.', cut == std::string::npos ? 0 : cut + 1) != std::string::npos;
    std::vector<std::string> tries;
    if (!has_ext) tries.push_back(name + ".EXE");
    tries.push_back(name);
    for (const std::string& t : tries) {
        Resolved r = resolve(t.c_str());
        if (!r.err && r.exists && !r.device && !r.is_dir) {
            if (access(r.host.c_str(), X_OK) == 0) return r.host;
            errno = EACCES;
            return "";
        }
    }
    errno = ENOENT;
    return "";
}

// The child reports a failed exec through a pipe that closes on success.
// It starts in the host folder of the PC's current directory, as a DOS child
// inherits it.
static pid_t start_child(const std::string& path, const std::vector<std::string>& args,
                         const std::string& dir, int* exec_err) {
    std::vector<char*> argv;
    std::string argv0 = path;
    if (args.empty()) argv.push_back(argv0.data());
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!dir.empty()) (void)!chdir(dir.c_str());
        setenv(child_mark, "1", 1);
        execv(path.c_str(), argv.data());
        int err = errno;
        (void)!write(fds[1], &err, sizeof err);
        _exit(127);
    }
    close(fds[1]);
    *exec_err = 0;
    if (pid > 0) {
        ssize_t n;
        do {
            n = read(fds[0], exec_err, sizeof *exec_err);
        } while (n < 0 && errno == EINTR);
        if (n != (ssize_t)sizeof *exec_err) *exec_err = 0;
    }
    close(fds[0]);
    return pid;
}

int dos_spawn(const char* dos_path, const std::vector<std::string>& args) {
    std::string path = find_program(dos_path);
    if (path.empty()) return -1;
    bool live = !is_headless();
    if (live) suspend_terminal();
    int exec_err = 0, dir_err = 0;
    std::string dir = host_dir_of(files.cwd, &dir_err);
    pid_t pid = start_child(path, args, dir, &exec_err);
    int err = errno;
    int status = 0;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    if (live) resume_terminal();
    if (pid < 0 || exec_err) {
        errno = pid < 0 ? err : exec_err;
        return -1;
    }
    // A child killed by a signal ended abnormally, as DOS would report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : abnormal_status;
}

} // namespace pc
