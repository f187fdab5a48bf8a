// DOS files on the PC's one drive C:, rooted at the folder the program starts
// in. DOS names (drive letter, backslashes, .., upper case 8.3) resolve case-
// insensitively one component at a time and never above the root; names that
// are not 8.3 are invisible. PRN, LPT1 and LPT2 are printer devices. A full
// disk is a short write; EIO, EROFS and ENXIO reach the critical-error hook.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

struct DosFile; // an open file or device

// Modes as the C library's ("r", "wb", "a+", "rt"...): text unless 'b'.
DosFile* dos_fopen(const char* name, const char* mode);
// A file rewritten whole: written under a temporary name; dos_fcommit closes
// it and renames it over the old one only when every write and the close
// succeeded (returns 0), else removes it and returns -1, the old file intact.
DosFile* dos_fcreate_replace(const char* name, bool text);
int dos_fcommit(DosFile* f);
// A replace file given up: closed and its temporary removed, the old file intact.
void dos_fdiscard(DosFile* f);
// Writes out what is buffered: 0, or EOF when it could not all be written.
int dos_fflush(DosFile* f);
int dos_fclose(DosFile* f); // 0 or EOF
// Closes a file whose output failed (a full disk): a file that this open
// created is removed again, so a failed print leaves no empty file behind.
void dos_fclose_failed(DosFile* f);
size_t dos_fread(void* buf, size_t size, size_t n, DosFile* f);
size_t dos_fwrite(const void* buf, size_t size, size_t n, DosFile* f);
char* dos_fgets(char* buf, int n, DosFile* f);
int dos_fgetc(DosFile* f);
int dos_fputc(int c, DosFile* f);
int dos_fputs(const char* s, DosFile* f);
int dos_fprintf(DosFile* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int dos_fscanf_long(DosFile* f, long* v); // "%ld" over the stream
int dos_fseek(DosFile* f, long off, int whence);
long dos_ftell(DosFile* f);
long dos_filelength(DosFile* f);
int dos_feof(DosFile* f);
int dos_ferror(DosFile* f);

int dos_remove(const char* name);
int dos_rename(const char* from, const char* to);
bool dos_exists(const char* name);

// Current drive (0 = A:) and directory ("C:\" at start; no trailing backslash
// but for the root).
int dos_getdisk();
std::string dos_getcwd();
int dos_chdir(const char* path);

// First/next directory search with DOS wildcards; names come sorted.
constexpr int fa_rdonly = 0x01, fa_hidden = 0x02, fa_system = 0x04, fa_label = 0x08,
              fa_direc = 0x10, fa_arch = 0x20;
struct FindBlock {
    char name[13]; // 8.3, upper case
    uint8_t attrib;
    uint32_t size;
    // search state
    std::string pattern_dir;
    int next_index = 0;
    int want_attrib = 0;
    std::string pattern;
};
int dos_findfirst(const char* pattern, FindBlock* fb, int attrib); // 0 found, -1 none
int dos_findnext(FindBlock* fb);

// Linux path of a DOS name, for the PC's own use (child programs, tests).
std::string dos_host_path(const char* name);

// Ends the open print jobs of printers mapped to a command at once, as the
// program's end does (the spooler's time-out ends them otherwise).
void end_print_jobs();

// Critical-error hook: called for a failed disk operation with the drive
// (0 = A:) or for a device with its device code; the handler answers ignore.
enum class CritKind { disk, device };
using CritHook = void (*)(CritKind kind, int drive_or_device, int error_code);
void set_critical_error_hook(CritHook h);

// The PC's start and reset: the drive's root folder on the host, and a reset
// that closes every open file and sets the current directory back to C:\.
// The reset drops pending printer jobs and unfinished replacements, and
// clears the critical-error hook and the injected errors.
void files_set_root(const std::string& host_dir);
void files_reset();

// Test knob: make the next n file operations on names matching 'name' fail
// with the given errno (EIO, EROFS, ENOSPC...). n < 0 clears (a null name
// clears all). The name is a last component ("FILE.TXT", "PRN") or a full DOS
// name. ENOSPC and EFBIG hit only writes (a short write of nothing), EROFS
// only what changes the disk, any other error every operation.
void inject_file_error(const char* name, int err, int n);

} // namespace pc
