// What the parts of the PC's file system share: the drive's state, the
// resolution of DOS names, the printer devices and the error paths.
#pragma once
#include "pc/files.h"
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr int drive_c = 2; // the one drive, 0 = A:

// DOS critical-error codes handed to the hook.
constexpr int crit_write_protect = 0x00;
constexpr int crit_not_ready = 0x02;
constexpr int crit_write_fault = 0x0A;
constexpr int crit_read_fault = 0x0B;
constexpr int crit_general = 0x0C;

// Device codes (the hook's drive_or_device for a device). DOS's character
// devices answer to their names with any extension, in every folder.
constexpr int dev_none = 0;
constexpr int dev_lpt1 = 1;
constexpr int dev_lpt2 = 2;
constexpr int dev_prn = 3; // resolved to dev_lpt1 or dev_lpt2 when opened
constexpr int dev_con = 4; // the console: written to the screen, read as empty
constexpr int dev_nul = 5; // takes everything, gives nothing
constexpr int dev_com1 = 6; // AUX is COM1; no serial port answers as a DOS device
constexpr int dev_com2 = 7;

inline bool is_printer(int device) {
    return device == dev_lpt1 || device == dev_lpt2 || device == dev_prn;
}

enum class FileOp { open_read, open_write, read, write, close, remove, rename };

// One component of a DOS name: the upper-case 8.3 key it is looked up by and
// the text as the caller wrote it (cut to 8.3), used when it is created.
struct NameComp {
    std::string key;
    std::string typed;
};

// A DOS name resolved on the host.
struct Resolved {
    int err = 0;           // errno when it cannot be resolved
    int device = dev_none; // a DOS device
    std::string dos;       // full DOS name, e.g. C:\DIR\FILE.TXT
    std::string key;       // its last component's key
    std::string host;      // host path (the name to create when absent)
    bool exists = false;
    bool is_dir = false;
};

struct FilesState {
    std::string root;             // host folder of C:\ (no trailing slash)
    std::vector<std::string> cwd; // current directory, component keys
    CritHook hook = nullptr;
    std::vector<DosFile*> open; // closed by files_reset
    struct Injection {
        std::string name; // a key, or a full DOS name when it holds '\' or ':'
        int err;
        int n;
    };
    std::vector<Injection> injections;
};
extern FilesState files;

// 8.3 rules: a caller's component cut to 8.3 (false when it is not a DOS name)
// and whether a host name is visible as one.
bool dos_component(const std::string& text, NameComp* out, bool wildcards);
bool host_name_visible(const std::string& name);
std::string upper(std::string s);

// Resolution of DOS names, one component at a time from C:\.
Resolved resolve(const char* name);
bool split_dos_path(const char* name, std::vector<NameComp>* comps, int* err);
std::string host_dir_of(const std::vector<std::string>& keys, int* err);
bool find_entry(const std::string& host_dir, const std::string& key, std::string* host_name);
std::string dos_text(const std::vector<std::string>& keys);

// The critical-error path: I/O-type errors reach the hook.
bool is_critical(int err);
void critical(int device, int err, FileOp op);
int injected(const Resolved& r, FileOp op);
int injected_name(const std::string& dos, const std::string& key, FileOp op);

// DOS devices by name (PRN, LPT1:, NUL.TXT...): a device code or dev_none.
int device_code(const std::string& key);

// Printers.
struct PrinterTarget {
    int code = dev_lpt1;
    bool pipe = false;
    std::string target; // host path, or the command after '|'
};
PrinterTarget printer_target(int device);
int run_print_job(const std::string& command, const std::string& data);
// A printer mapped to a command gets one job per run of output, as from a
// spooler: what each close hands over joins the printer's open job, which
// ends when nothing has been written to that printer for a few seconds, or
// when the program ends.
void print_job_add(const PrinterTarget& t, const std::string& data);
void print_job_written(int device); // a write to the printer keeps its job open
void print_jobs_drop();             // the PC's reset

} // namespace pc
