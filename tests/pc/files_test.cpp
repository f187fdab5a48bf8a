// The PC's DOS files: name resolution, the current directory, directory
// search, text and binary modes, printers, full disks and critical errors.
#include "harness/headless_pc.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/files.h"
#include <cerrno>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the PC's DOS file calls against a real host folder and checks both sides: what the calls
// return, and which files and bytes the host then has. Critical errors arrive through a hook that
// appends them to one shared list, so a test can tell an error the hook was told of from one that
// only shows in a return value. The fixture empties that list, sets the hook and wraps the usual
// open, transfer and close steps. Settings, the current directory and injected errors have to be
// in place before the call they are meant for.
struct CritCall {
    pc::CritKind kind;
    int where;
    int code;
};
// At file level because the hook is a plain function and cannot reach the fixture's members.
std::vector<CritCall> crit_calls;

void record_crit(pc::CritKind kind, int where, int code) {
    crit_calls.push_back({kind, where, code});
}

class FilesTest : public ::testing::Test {
  protected:
    // pc_ is a member and so already constructed when this runs; the hook is set on a PC that
    // exists.
    void SetUp() override {
        crit_calls.clear();
        pc::set_critical_error_hook(record_crit);
    }
    // Host path below the drive's root, or "" when the DOS name does not resolve.
    std::string host_of(const char* dos) {
        std::string h = pc::dos_host_path(dos);
        if (h.empty()) return "";
        // Cuts off the folder and the slash after it, which leaves a name such as "Data/A.TAV".
        return h.substr(pc_.dir().size() + 1);
    }
    // Returns nothing because ASSERT_NE needs a void function. If it fails, only this helper ends
    // and the calling test goes on.
    void write_dos(const char* name, const char* mode, const std::string& bytes) {
        pc::DosFile* f = pc::dos_fopen(name, mode);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(pc::dos_fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        EXPECT_EQ(pc::dos_fclose(f), 0);
    }
    // Opens, writes one text and closes: the close's result, or -99 when it
    // did not open.
    int put_text(const char* name, const char* mode, const char* text) {
        pc::DosFile* f = pc::dos_fopen(name, mode);
        // -99 cannot be mistaken for a close's 0 or EOF.
        if (!f) return -99;
        pc::dos_fputs(text, f);
        return pc::dos_fclose(f);
    }
    std::string read_dos(const char* name, const char* mode) {
        pc::DosFile* f = pc::dos_fopen(name, mode);
        if (!f) return "<none>";
        std::string out;
        // Small on purpose of the loop: an 11-byte file read in binary takes a read of 7 and one
        // of 4, so the joins between reads are covered too.
        char buf[7];
        size_t n;
        while ((n = pc::dos_fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        pc::dos_fclose(f);
        return out;
    }
    harness::HeadlessPc pc_;
};

TEST_F(FilesTest, NamesResolveCaseInsensitivelyAndNeverAboveTheRoot) {
    pc_.write_file("tavro.par", "p");
    pc_.write_file("Data/A.TAV", "a");
    pc_.write_file("Data/b.tav", "b");
    pc_.write_file("LongFileName.txt", "l");
    pc_.write_file("Data/sub dir/X.TAV", "x");
    pc_.write_file("x.toolong", "t");
    // "DATA\..\TAVRO.PAR" resolves, but a ".." at the root makes the whole name fail and is not
    // just dropped. "C:B.TAV" has a drive but no leading backslash, so it starts from the current
    // directory \DATA.
    struct Case {
        const char* cwd;
        const char* name;
        const char* host; // "" : does not resolve to an existing entry
    } cases[] = {
        {"\\", "TAVRO.PAR", "tavro.par"},
        {"\\", "c:\\Tavro.Par", "tavro.par"},
        {"\\", "C:/tavro.par", "tavro.par"},
        {"\\", "C:\\DATA\\A.TAV", "Data/A.TAV"},
        {"\\", "data\\B.TAV", "Data/b.tav"},
        {"\\", "DATA\\..\\TAVRO.PAR", "tavro.par"},
        {"\\", ".\\DATA\\.\\A.TAV", "Data/A.TAV"},
        {"\\", "..\\TAVRO.PAR", ""},
        {"\\", "DATA\\..\\..\\TAVRO.PAR", ""},
        {"\\", "A:\\TAVRO.PAR", ""},
        {"\\", "LONGFILENAME.TXT", ""}, // the host name is not 8.3
        {"\\", "X.TOOLONG", ""},
        {"\\", "DATA\\SUB DIR\\X.TAV", ""},
        {"\\", "NODIR\\A.TAV", ""},
        {"\\DATA", "A.TAV", "Data/A.TAV"},
        {"\\DATA", "\\TAVRO.PAR", "tavro.par"},
        {"\\DATA", "..\\tavro.par", "tavro.par"},
        {"\\DATA", "C:B.TAV", "Data/b.tav"},
    };
    for (const Case& c : cases) {
        // Relative names depend on the current directory, so every case sets its own first.
        ASSERT_EQ(pc::dos_chdir(c.cwd), 0) << c.cwd;
        bool exists = pc::dos_exists(c.name);
        EXPECT_EQ(exists, c.host[0] != 0) << c.cwd << " " << c.name;
        if (exists) {
            EXPECT_EQ(host_of(c.name), c.host) << c.cwd << " " << c.name;
        } else {
            // A name that does not resolve must not open either, even where the host has a file of
            // that longer name.
            EXPECT_EQ(read_dos(c.name, "rb"), "<none>") << c.name;
        }
    }
}

TEST_F(FilesTest, NewFilesKeepTheTypedCaseCutTo83) {
    write_dos("new.txt", "wb", "1");
    // Eight characters of the name and three of the extension are kept, so "VeryLongName.text"
    // becomes "VeryLong.tex".
    write_dos("VeryLongName.text", "wb", "2");
    EXPECT_EQ(pc_.read_file("new.txt"), "1");
    EXPECT_EQ(pc_.read_file("VeryLong.tex"), "2");
    EXPECT_EQ(read_dos("VERYLONG.TEX", "rb"), "2");
    // Rewriting by another case reaches the same host file.
    write_dos("NEW.TXT", "wb", "3");
    EXPECT_EQ(pc_.read_file("new.txt"), "3");
    // On a host that tells case apart, a second file of this name would show that the rewrite had
    // missed the first.
    EXPECT_FALSE(pc_.file_exists("NEW.TXT"));
    // Names that are not DOS names are refused.
    for (const char* bad : {"a b.txt", "a.b.c", "*.txt", "x?.dat", ".txt"})
        EXPECT_EQ(pc::dos_fopen(bad, "wb"), nullptr) << bad;
}

TEST_F(FilesTest, CurrentDirectory) {
    std::filesystem::create_directories(pc_.dir() + "/Data/Sub");
    // Drives count from 0 for A, so C is 2.
    EXPECT_EQ(pc::dos_getdisk(), 2);
    EXPECT_EQ(pc::dos_getcwd(), "C:\\");
    // The cases build on each other: each starts in the directory the one before left. A failed
    // change leaves the directory alone, as "NOPE" does in C:\DATA.
    struct Case {
        const char* path;
        int result;
        const char* cwd;
    } cases[] = {
        {"data", 0, "C:\\DATA"},
        {"sub", 0, "C:\\DATA\\SUB"},
        {"..", 0, "C:\\DATA"},
        {"NOPE", -1, "C:\\DATA"},
        {"\\", 0, "C:\\"},
        {"..", -1, "C:\\"},
        {"C:\\DATA\\SUB\\", 0, "C:\\DATA\\SUB"},
        {"D:\\", -1, "C:\\DATA\\SUB"},
        {"C:\\", 0, "C:\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::dos_chdir(c.path), c.result) << c.path;
        EXPECT_EQ(pc::dos_getcwd(), c.cwd) << c.path;
    }
    // The last case ends at the root, so this checks that a boot leaves the directory there.
    pc_.reset();
    EXPECT_EQ(pc::dos_getcwd(), "C:\\");
}

std::vector<std::string> find_all(const char* pattern, int attrib) {
    std::vector<std::string> out;
    pc::FindBlock fb;
    // dos_findfirst and dos_findnext return 0 for a match. The block carries the search from call
    // to call, so its name has to be copied before the next one.
    for (int r = pc::dos_findfirst(pattern, &fb, attrib); r == 0; r = pc::dos_findnext(&fb))
        out.push_back(fb.name);
    return out;
}

TEST_F(FilesTest, DirectorySearchWithDosWildcards) {
    // Created out of order: the search gives them sorted.
    for (const char* n :
         {"tavro.par", "README", "C.SXC", "b.tav", "A.TAV", "AB.TAV", "LongFileName.txt"})
        pc_.write_file(n, "x");
    pc_.write_file("Data/Z.TAV", "z");
    using V = std::vector<std::string>;
    // A '*' fills the rest of its field, so in "A*B.TAV" the B counts for nothing and A.TAV
    // matches. fa_direc adds folders to the plain files instead of choosing folders alone.
    // LongFileName.txt is in no result, as it is no 8.3 name.
    struct Case {
        const char* pattern;
        int attrib;
        V names;
    } cases[] = {
        {"*.TAV", 0, {"A.TAV", "AB.TAV", "B.TAV"}},
        {"*.tav", 0, {"A.TAV", "AB.TAV", "B.TAV"}},
        {"*.*", 0, {"A.TAV", "AB.TAV", "B.TAV", "C.SXC", "README", "TAVRO.PAR"}},
        {"*.*", pc::fa_direc, {"A.TAV", "AB.TAV", "B.TAV", "C.SXC", "DATA", "README", "TAVRO.PAR"}},
        {"*", 0, {"README"}}, // no extension
        {"?.TAV", 0, {"A.TAV", "B.TAV"}},
        {"??.TAV", 0, {"A.TAV", "AB.TAV", "B.TAV"}}, // '?' matches the padding too
        {"A*.*", 0, {"A.TAV", "AB.TAV"}},
        {"A*B.TAV", 0, {"A.TAV", "AB.TAV"}}, // '*' ends its field
        {"*.T?V", 0, {"A.TAV", "AB.TAV", "B.TAV"}},
        {"*.S*", 0, {"C.SXC"}},
        {"TAVRO.PAR", 0, {"TAVRO.PAR"}},
        {"C:\\DATA\\*.*", pc::fa_direc, {".", "..", "Z.TAV"}},
        {"DATA\\*.TAV", 0, {"Z.TAV"}},
        {"NOPE\\*.*", 0, {}},
        {"*.MOM", 0, {}},
        {"*.*", pc::fa_label, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_all(c.pattern, c.attrib), c.names) << c.pattern;
    pc::FindBlock fb;
    ASSERT_EQ(pc::dos_findfirst("*.SXC", &fb, 0), 0);
    // One byte, the "x" written to every file above.
    EXPECT_EQ(fb.size, 1u);
    EXPECT_EQ(fb.attrib & pc::fa_direc, 0);
    ASSERT_EQ(pc::dos_findfirst("DATA", &fb, pc::fa_direc), 0);
    EXPECT_EQ(fb.attrib & pc::fa_direc, pc::fa_direc);
}

TEST_F(FilesTest, TextModeWritesCrLfAndReadsWithoutCrStoppingAtCtrlZ) {
    write_dos("T.TXT", "w", "one\ntwo\n");
    EXPECT_EQ(pc_.read_file("T.TXT"), "one\r\ntwo\r\n");
    write_dos("B.BIN", "wb", "one\ntwo\n");
    EXPECT_EQ(pc_.read_file("B.BIN"), "one\ntwo\n");
    pc_.write_file("R.TXT", std::string("a\r\nb\r\n\x1Atail"));
    // Reading stops before the Ctrl-Z, so "tail" is seen only in binary mode.
    EXPECT_EQ(read_dos("R.TXT", "r"), "a\nb\n");
    EXPECT_EQ(read_dos("R.TXT", "rt"), "a\nb\n");
    EXPECT_EQ(read_dos("R.TXT", "rb"), std::string("a\r\nb\r\n\x1Atail"));

    pc::DosFile* f = pc::dos_fopen("R.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(pc::dos_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(pc::dos_fgetc(f), 'b');
    EXPECT_EQ(pc::dos_fgetc(f), '\n');
    EXPECT_EQ(pc::dos_fgetc(f), EOF);
    EXPECT_TRUE(pc::dos_feof(f));
    EXPECT_EQ(pc::dos_fgets(line, sizeof line, f), nullptr);
    // The length is that of the stored bytes: both CRs, the Ctrl-Z and the tail count, though text
    // reading gave just 4 characters.
    EXPECT_EQ(pc::dos_filelength(f), 11);
    pc::dos_fclose(f);

    // Appending in text mode, and fprintf and fputs through the same rules.
    f = pc::dos_fopen("T.TXT", "a");
    ASSERT_NE(f, nullptr);
    // The result counts the characters formatted, "42" and the newline, and not the CR that is
    // added in the file.
    EXPECT_EQ(pc::dos_fprintf(f, "%d\n", 42), 3);
    EXPECT_GE(pc::dos_fputs("x\n", f), 0);
    EXPECT_EQ(pc::dos_fputc('\n', f), '\n');
    pc::dos_fclose(f);
    EXPECT_EQ(pc_.read_file("T.TXT"), "one\r\ntwo\r\n42\r\nx\r\n\r\n");
}

TEST_F(FilesTest, NumbersSeekAndTell) {
    // Blanks, a CR LF and signs stand before the numbers; the 'x' directly after 3 ends that
    // number.
    pc_.write_file("N.TXT", "  12 -7\r\n+3x 99");
    pc::DosFile* f = pc::dos_fopen("N.TXT", "r");
    ASSERT_NE(f, nullptr);
    long v = 0;
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1);
    EXPECT_EQ(v, 3);
    // 0 means that something is there but is no number. It is left unread, so the caller has to
    // take it with dos_fgetc before another number can be read.
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), 0); // 'x' stays
    EXPECT_EQ(pc::dos_fgetc(f), 'x');
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1);
    EXPECT_EQ(v, 99);
    // With nothing left the result is EOF, which tells the end apart from the stray character
    // above.
    EXPECT_EQ(pc::dos_fscanf_long(f, &v), EOF);
    // The seek also has to undo the end of file just reached. Offset 2 is the first digit, after
    // the two blanks.
    EXPECT_EQ(pc::dos_fseek(f, 2, SEEK_SET), 0);
    EXPECT_EQ(pc::dos_ftell(f), 2);
    EXPECT_EQ(pc::dos_fgetc(f), '1');
    EXPECT_EQ(pc::dos_ftell(f), 3);
    pc::dos_fclose(f);

    // Read and write on one file keep one position.
    pc_.write_file("RW.BIN", "abcdef");
    f = pc::dos_fopen("RW.BIN", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::dos_fgetc(f), 'a');
    // Written right after a read with no seek between, which C's own stdio does not allow. It
    // replaces the 'b', and the next read goes on at 'c'.
    EXPECT_EQ(pc::dos_fputc('X', f), 'X');
    EXPECT_EQ(pc::dos_fgetc(f), 'c');
    pc::dos_fclose(f);
    EXPECT_EQ(pc_.read_file("RW.BIN"), "aXcdef");
}

// A number too long for a long stands at its limit, and all its digits are read.
TEST_F(FilesTest, NumbersOutOfRangeStandAtTheLimit) {
    // The limits in the table are those of a 64-bit long. The 5 after each number shows where
    // reading stopped: digits left over from the long number would be read in its place.
    struct Case {
        const char* text;
        long value;
    } cases[] = {
        {"9223372036854775807 5", LONG_MAX},   {"9223372036854775808 5", LONG_MAX},
        {"-9223372036854775807 5", -LONG_MAX}, {"-9223372036854775808 5", LONG_MIN},
        {"-9223372036854775809 5", LONG_MIN},  {"99999999999999999999999999 5", LONG_MAX},
    };
    for (const Case& c : cases) {
        pc_.write_file("BIG.TXT", c.text);
        pc::DosFile* f = pc::dos_fopen("BIG.TXT", "r");
        ASSERT_NE(f, nullptr);
        long v = 0;
        EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(pc::dos_fscanf_long(f, &v), 1) << c.text;
        EXPECT_EQ(v, 5) << c.text;
        pc::dos_fclose(f);
    }
}

TEST_F(FilesTest, RemoveAndRename) {
    pc_.write_file("a.dat", "1");
    pc_.write_file("B.DAT", "2");
    // Rename does not overwrite; both files stay, which the next rename of A.DAT relies on.
    EXPECT_EQ(pc::dos_rename("A.DAT", "B.DAT"), -1); // the new name exists
    EXPECT_EQ(pc::dos_rename("A.DAT", "C.DAT"), 0);
    EXPECT_EQ(pc_.read_file("C.DAT"), "1");
    EXPECT_EQ(pc::dos_rename("NONE.DAT", "D.DAT"), -1);
    EXPECT_EQ(pc::dos_remove("c.dat"), 0);
    EXPECT_FALSE(pc_.file_exists("C.DAT"));
    EXPECT_EQ(pc::dos_remove("C.DAT"), -1);
    // A missing file or a name already taken is an ordinary failure and does not reach the hook.
    EXPECT_TRUE(crit_calls.empty());
}

TEST_F(FilesTest, PrintersMappedToFilesAreAppendedTo) {
    pc::cfg_set("lpt1", "out.prn");
    pc_.write_file("out.prn", "old\r\n");
    // Four spellings of one printer. Mode "w" does not empty the mapped file: "old" stays and each
    // job is added behind it.
    for (const char* dev : {"PRN", "lpt1", "C:\\DATA\\PRN", "LPT1:"})
        EXPECT_EQ(put_text(dev, "w", "job\n"), 0) << dev;
    EXPECT_EQ(pc_.read_file("out.prn"), "old\r\njob\r\njob\r\njob\r\njob\r\n");
    // LPT2 goes to LPT2.TXT by default, and PRN can be mapped onto it.
    pc::cfg_set("prn", "lpt2");
    // PRN now leads to LPT2, which has no setting of its own here. "wb" adds no CR, so the file
    // holds the bare newline.
    EXPECT_EQ(put_text("PRN", "wb", "two\n"), 0);
    EXPECT_EQ(pc_.read_file("LPT2.TXT"), "two\n");
    EXPECT_TRUE(pc::dos_exists("PRN"));
}

// DOS's device names, with any extension and in any folder, are the devices,
// never files on the disk.
TEST_F(FilesTest, DeviceNamesAreDevicesNotFiles) {
    pc::cfg_set("lpt1", "out.prn");
    pc::dos_chdir("C:\\");
    // An extension or a folder, even one that does not exist such as C:\SUB, makes no difference
    // to a device name.
    struct Case {
        const char* name;
        int close; // put_text's result: -99 when it does not open
        bool not_ready;
    } cases[] = {
        {"NUL", 0, false},      {"nul.txt", 0, false}, {"C:\\SUB\\NUL.TAV", 0, false},
        {"CON", 0, false},      {"con.tav", 0, false}, {"PRN.TXT", 0, false},
        {"lpt1.lst", 0, false}, {"AUX", -99, true},    {"COM1.DAT", -99, true},
        {"com2", -99, true},
    };
    for (const Case& c : cases) {
        crit_calls.clear();
        EXPECT_EQ(put_text(c.name, "w", "x\n"), c.close) << c.name;
        // AUX and the COM names refuse to open and report one device error; the other names open
        // without any.
        EXPECT_EQ(crit_calls.size(), c.not_ready ? 1u : 0u) << c.name;
        if (c.not_ready && !crit_calls.empty()) {
            EXPECT_EQ(crit_calls[0].kind, pc::CritKind::device) << c.name;
        }
        EXPECT_TRUE(pc::dos_exists(c.name)) << c.name;
        EXPECT_EQ(pc::dos_remove(c.name), -1) << c.name;
    }
    EXPECT_EQ(read_dos("NUL", "r"), "");
    EXPECT_EQ(read_dos("CON.TXT", "rb"), "");
    // Two jobs, from PRN.TXT and lpt1.lst, both of which lead to the mapped printer.
    EXPECT_EQ(pc_.read_file("out.prn"), "x\r\nx\r\n");
    EXPECT_EQ(pc_.screen().find("x"), 0u) << "CON writes on the screen";
    // Looks at the host folder itself, since dos_exists says yes for a device whether or not a
    // file was made.
    for (const auto& e : std::filesystem::directory_iterator(pc_.dir()))
        EXPECT_EQ(e.path().filename(), "out.prn") << "no file made for a device";
}

TEST_F(FilesTest, DefaultLpt1WithoutSpoolerIsAFile) {
    EXPECT_EQ(put_text("LPT1", "w", "x\n"), 0);
    // The headless PC never hands jobs to a real spooler.
    EXPECT_EQ(pc_.read_file("LPT1.TXT"), "x\r\n");
}

// A printer mapped to a command gets one job per run of output, as from a
// spooler: the closes of a log that opens PRN for every line join one job,
// which ends when nothing was written to the printer for a few seconds, or
// at the program's end.
TEST_F(FilesTest, PrinterCommandGetsOneJobPerRunOfOutput) {
    // The command appends its input and then END, so each END in jobs.txt marks one finished job.
    pc::cfg_set("lpt1", "|cat >> jobs.txt; echo END >> jobs.txt");
    for (const char* text : {"first\n", "second\nmore\n"})
        EXPECT_EQ(put_text("PRN", "wb", text), 0);
    // Four seconds are too short to end the job, so "third" still joins it.
    pc::delay_ms(4000);
    pc::DosFile* f = pc::dos_fopen("LPT1", "wb");
    ASSERT_NE(f, nullptr);
    pc::dos_fputs("third\n", f);
    pc::delay_ms(4000); // written to, though not closed yet: the job stays open
    EXPECT_EQ(pc::dos_fclose(f), 0);
    // Eight seconds after the first lines but only four after "third": the quiet time counts from
    // the last output, and the command has left nothing yet.
    EXPECT_EQ(pc_.read_file("jobs.txt"), "");
    pc::delay_ms(6000);
    EXPECT_EQ(pc_.read_file("jobs.txt"), "first\nsecond\nmore\nthird\nEND\n");
    EXPECT_EQ(put_text("PRN", "wb", "last\n"), 0);
    // Ends the open job at once, without the quiet time having to pass.
    pc::end_print_jobs();
    EXPECT_EQ(pc_.read_file("jobs.txt"), "first\nsecond\nmore\nthird\nEND\nlast\nEND\n");
    // A command that fails is a printer that was not ready, recorded when its
    // job ends.
    pc::cfg_set("lpt1", "|exit 1");
    // The close succeeds because the command's failure is not known before its job ends; until
    // then the hook hears nothing.
    EXPECT_EQ(put_text("PRN", "w", "lost\n"), 0);
    EXPECT_TRUE(crit_calls.empty());
    pc::delay_ms(6000);
    ASSERT_EQ(crit_calls.size(), 1u);
    EXPECT_EQ(crit_calls[0].kind, pc::CritKind::device);
    EXPECT_EQ(crit_calls[0].where, 1);
}

TEST_F(FilesTest, FullDeviceIsAShortWriteWithoutCriticalError) {
    // On Linux every write to /dev/full fails with ENOSPC. The link gives it a DOS name inside the
    // PC's folder.
    ASSERT_EQ(symlink("/dev/full", (pc_.dir() + "/FULL.DAT").c_str()), 0);
    pc::DosFile* f = pc::dos_fopen("full.dat", "wb");
    ASSERT_NE(f, nullptr);
    char buf[100] = {};
    EXPECT_LT(pc::dos_fwrite(buf, 1, sizeof buf, f), sizeof buf);
    // Counts whole items of 10 bytes, as fwrite does, hence the comparison with 10 and not with
    // 100.
    EXPECT_LT(pc::dos_fwrite(buf, 10, 10, f), 10u);
    EXPECT_EQ(pc::dos_fputs("x", f), EOF);
    EXPECT_TRUE(pc::dos_ferror(f));
    EXPECT_EQ(pc::dos_fflush(f), EOF);
    pc::dos_fclose(f);
    EXPECT_TRUE(crit_calls.empty());
    // An injected full disk does the same to an ordinary file.
    pc::DosFile* g = pc::dos_fopen("OK.DAT", "wb");
    ASSERT_NE(g, nullptr);
    // The count of 1 makes a single operation fail: the first write gives 0 and the second goes
    // through.
    pc::inject_file_error("OK.DAT", ENOSPC, 1);
    EXPECT_EQ(pc::dos_fwrite(buf, 1, 10, g), 0u);
    EXPECT_EQ(pc::dos_fwrite(buf, 1, 10, g), 10u);
    pc::dos_fclose(g);
    EXPECT_TRUE(crit_calls.empty());
}

// Closing after a failed write removes a file that the open created, and
// only such a file.
TEST_F(FilesTest, FailedOutputRemovesWhatItsOpenCreated) {
    pc_.write_file("OLD.TXT", "old");
    // "a" creates NEW.TXT but only opens OLD.TXT, so the same failed write has to remove the one
    // and keep the other.
    for (const char* name : {"NEW.TXT", "OLD.TXT"}) {
        pc::DosFile* f = pc::dos_fopen(name, "a");
        ASSERT_NE(f, nullptr);
        pc::inject_file_error(name, ENOSPC, 1);
        EXPECT_EQ(pc::dos_fputs("x", f), EOF);
        pc::dos_fclose_failed(f);
    }
    EXPECT_FALSE(pc_.file_exists("NEW.TXT"));
    EXPECT_EQ(pc_.read_file("OLD.TXT"), "old");
}

TEST_F(FilesTest, InputOutputErrorsReachTheCriticalErrorHook) {
    pc_.write_file("DATA.BIN", "0123456789");
    // where is 2 for the disk, the number dos_getdisk gives for C, and 1 for the printer on LPT1.
    struct Case {
        const char* what;
        int err;
        pc::CritKind kind;
        int where;
    } cases[] = {
        {"read", EIO, pc::CritKind::disk, 2},   {"write", EIO, pc::CritKind::disk, 2},
        {"open", EIO, pc::CritKind::disk, 2},   {"create", EROFS, pc::CritKind::disk, 2},
        {"open", ENXIO, pc::CritKind::disk, 2}, {"printer", EIO, pc::CritKind::device, 1},
    };
    for (const Case& c : cases) {
        crit_calls.clear();
        std::string what = c.what;
        char buf[4];
        if (what == "read") {
            pc::DosFile* f = pc::dos_fopen("DATA.BIN", "rb");
            ASSERT_NE(f, nullptr);
            // Injected after the open, so the error meets the read; set earlier, it would have
            // struck the open as in the "open" case.
            pc::inject_file_error("DATA.BIN", c.err, 1);
            EXPECT_EQ(pc::dos_fread(buf, 1, 4, f), 0u);
            EXPECT_TRUE(pc::dos_ferror(f));
            pc::dos_fclose(f);
        } else if (what == "write") {
            pc::DosFile* f = pc::dos_fopen("OUT.BIN", "wb");
            ASSERT_NE(f, nullptr);
            // The name is matched as a DOS name: "out.bin" here and "C:\DATA.BIN" in the next case
            // both find the file.
            pc::inject_file_error("out.bin", c.err, 1);
            EXPECT_EQ(pc::dos_fwrite("abcd", 1, 4, f), 0u);
            pc::dos_fclose(f);
        } else if (what == "open") {
            pc::inject_file_error("C:\\DATA.BIN", c.err, 1);
            EXPECT_EQ(pc::dos_fopen("data.bin", "rb"), nullptr);
            // The caller also gets the reason for the failed open, through errno.
            EXPECT_EQ(errno, c.err);
        } else if (what == "create") {
            pc::inject_file_error("NEW.BIN", c.err, 1);
            // A read-only file system still reads.
            pc::DosFile* r = pc::dos_fopen("DATA.BIN", "rb");
            EXPECT_NE(r, nullptr);
            pc::dos_fclose(r);
            EXPECT_EQ(pc::dos_fopen("NEW.BIN", "wb"), nullptr);
            EXPECT_FALSE(pc_.file_exists("NEW.BIN"));
        } else {
            pc::cfg_set("lpt1", "out.prn");
            pc::DosFile* f = pc::dos_fopen("PRN", "w");
            ASSERT_NE(f, nullptr);
            // For a printer the error is set on the device name and not on the file it is mapped
            // to.
            pc::inject_file_error("PRN", c.err, 1);
            EXPECT_EQ(pc::dos_fwrite("abcd", 1, 4, f), 0u);
            pc::dos_fclose(f);
        }
        // One failure has to give exactly one call of the hook, even though the file is still
        // closed after it.
        ASSERT_EQ(crit_calls.size(), 1u) << c.what;
        EXPECT_EQ(crit_calls[0].kind, c.kind) << c.what;
        EXPECT_EQ(crit_calls[0].where, c.where) << c.what;
    }
    // The injection is spent: the file reads again.
    EXPECT_EQ(read_dos("DATA.BIN", "rb"), "0123456789");
}

TEST_F(FilesTest, ReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
    pc_.write_file("tavro.par", "old\r\n");
    // true asks for text mode, so "new\n" is stored with a CR.
    pc::DosFile* f = pc::dos_fcreate_replace("TAVRO.PAR", true);
    ASSERT_NE(f, nullptr);
    pc::dos_fputs("new\n", f);
    // The output is kept apart until the commit; a reader still finds the old contents under the
    // name.
    EXPECT_EQ(pc_.read_file("tavro.par"), "old\r\n");
    EXPECT_EQ(pc::dos_fcommit(f), 0);
    EXPECT_EQ(pc_.read_file("tavro.par"), "new\r\n");

    // A short write, a failed close and a discard all leave the old file.
    for (int how = 0; how < 3; how++) {
        f = pc::dos_fcreate_replace("TAVRO.PAR", false);
        ASSERT_NE(f, nullptr);
        // Here the write of "broken" itself runs out of space.
        if (how == 0) pc::inject_file_error("TAVRO.PAR", ENOSPC, 1);
        if (how == 1) {
            pc::dos_fputs("partial", f);
            // "partial" is already accepted when the error is set, so part of the new contents was
            // written before the failure.
            pc::inject_file_error("TAVRO.PAR", EIO, 1);
        }
        // The result is not looked at: a failure here is remembered, and dos_fcommit reports it
        // with -1.
        pc::dos_fputs("broken", f);
        if (how == 2)
            pc::dos_fdiscard(f);
        else
            EXPECT_EQ(pc::dos_fcommit(f), -1) << how;
        EXPECT_EQ(pc_.read_file("tavro.par"), "new\r\n") << how;
    }
    // No temporary file is left behind, and none shows in a search.
    int entries = 0;
    // Lists the host folder directly, so a leftover that the DOS search would hide is counted too.
    for (auto& e : std::filesystem::directory_iterator(pc_.dir())) {
        (void)e;
        entries++;
    }
    EXPECT_EQ(entries, 1);
    f = pc::dos_fcreate_replace("FRESH.DAT", false);
    ASSERT_NE(f, nullptr);
    // FRESH.DAT is still being written, and neither its name nor a temporary one shows.
    EXPECT_EQ(find_all("*.*", 0), std::vector<std::string>{"TAVRO.PAR"});
    EXPECT_EQ(pc::dos_fclose(f), 0); // closing commits
    EXPECT_TRUE(pc_.file_exists("FRESH.DAT"));
}

TEST_F(FilesTest, ResetClosesOpenFilesAndDropsReplacements) {
    pc::DosFile* f = pc::dos_fcreate_replace("GONE.DAT", false);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(pc::dos_chdir("\\"), 0);
    // The file is still open and was never committed; the boot has to drop it.
    pc_.reset();
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(pc_.dir())) {
        (void)e;
        entries++;
    }
    // Zero entries means that neither GONE.DAT nor a temporary file was left.
    EXPECT_EQ(entries, 0);
}

} // namespace
