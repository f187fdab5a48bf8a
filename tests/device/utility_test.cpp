// The utility screen against the simulated instrument with its default bank:
// items that need an instrument open one first, Exp Con with the same and
// another ID, the object round trip through the instrument and an object
// file, the refusals without an object, the passes that read the display,
// and the converter started as a child program (a fake MADRIGO script).
#include "device/utility.h"
#include "object_fixture.h"

#include "harness/screen_watch.h"

#include "objects/objfile.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/window.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The simulated clock counts microseconds, so 5000 * ms is five seconds.
constexpr uint64_t ms = 1000;

// Every screen the run showed, kept as rows whenever the cells changed.
std::vector<std::vector<std::string>> frames;
// The cells the next screen is compared with. SetUp empties them together with frames, so no test
// starts from another's screen.
std::vector<pc::Cell> last_cells;

// Runs as a service hook while the tested code runs, so a message that is erased again before
// utility returns can still be found by shown(). It is a plain function over globals, which lets
// TearDown take it off by the same name.
void watch_screen() {
    if (harness::screen_changed(last_cells)) frames.push_back(harness::screen_rows());
}

// The last frames of a run, trimmed, for failure messages.
std::string dump_frames(size_t last) {
    std::string out;
    // The sizes are unsigned, so the subtraction is made only when there are more frames than
    // asked for: with 5 frames and last = 30 it would wrap, and the loop starts at 0 instead.
    for (size_t i = frames.size() > last ? frames.size() - last : 0; i < frames.size(); ++i) {
        out += "----\n";
        for (const std::string& r : frames[i]) {
            // A row of blanks gives npos and is left out of the dump.
            size_t end = r.find_last_not_of(' ');
            if (end != std::string::npos) out += r.substr(0, end + 1) + "\n";
        }
    }
    return out;
}

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string.
std::string data_file(const char* name) {
    std::ifstream in(std::string(TAVRO_SOURCE_DIR "/data/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test queues the keys a user would type, runs the whole screen through util(), then looks at
// what was shown, what reached the instrument and what came back in the return value and in
// changed.
class UtilityTest : public ObjectTest {
  protected:
    // Handed to utility by address and never reset by util(), so a test that runs the screen twice
    // sets it back to 0 itself where the second run has to prove something.
    int16_t changed = 0;

    void SetUp() override {
        ObjectTest::SetUp();
        window_reset();
        filedlg_reset();
        objfile_reset();
        install_handler();
        common('w', 3, 0); // the main screen has no instrument open
        param_table[par_obj_info].value = 0;
        // utility needs this screen file in the active directory. Without it the menu never runs,
        // as MissingScreenFileReturnsTheObjectAsItCame shows.
        hpc.write_file("tavrou.scr", data_file("tavrou.scr"));
        frames.clear();
        last_cells.clear();
        // Added last, after frames is emptied, so nothing drawn by the set-up above is kept.
        pc::add_service_hook(watch_screen);
    }
    void TearDown() override {
        // Taken off before the base fixture goes down, in the reverse order of SetUp.
        pc::remove_service_hook(watch_screen);
        if (HasFailure()) std::fputs(dump_frames(30).c_str(), stderr);
        ObjectTest::TearDown();
    }
    // An id of -1 means no instrument is open on entry. utility gets the address of this local
    // copy, so a new ID chosen on the screen is not seen by the caller. The result is the size of
    // the object held on leaving, 0 for none.
    int16_t util(int16_t id, int16_t obj_size = 0, int32_t Ramzone = ram_marker) {
        return call([&] {
            win_on(0, 1, 1, pc::screen_cols, pc::screen_rows, 1, 2); // the main screen
            return utility(1, &id, 69, buffer, obj_size, object_buffer_size, 0, device_info,
                           &changed, param_table, Ramzone);
        });
    }
    // The screen the run left is kept too.
    int16_t call(const std::function<int16_t()>& body) {
        int16_t r = run_code(body);
        watch_screen();
        return r;
    }
    // Looks at one row at a time, so text that runs over a row's end is not found. Frames pile up
    // over several runs; a loop over cases must clear them, or an earlier case's message would
    // satisfy a later one.
    bool shown(const std::string& text) const {
        for (const auto& f : frames)
            for (const std::string& r : f)
                if (r.find(text) != std::string::npos) return true;
        return false;
    }
    // Text shown from an absolute column of a row.
    bool shown_at(int row, int col, const std::string& text) const {
        // Rows and columns count from 1 as on the screen: row 4, column 51 is f[3] from index 50.
        for (const auto& f : frames)
            if (f[size_t(row - 1)].compare(size_t(col - 1), text.size(), text) == 0) return true;
        return false;
    }
    // A program of the bank in the buffer as a read leaves it.
    int16_t hold(int16_t id) {
        // The directory entry has to agree with the bytes copied, and the size returned is what
        // the caller passes to util() as obj_size. Without that the screen starts with no object,
        // whatever the buffer holds.
        Bytes d = image(80, id);
        std::memcpy(data(), d.data(), d.size());
        buffer->dir.type = 80;
        buffer->dir.id = id;
        buffer->dir.size = int32_t(d.size());
        return int16_t(d.size());
    }
    size_t dir_requests(uint8_t type) const {
        size_t n = 0;
        for (const Bytes& r : requests(im_dir_request))
            if (r.size() > 2 && r[2] == type) ++n;
        return n;
    }
    void madrigo(const std::string& dir, int status) {
        std::string name = dir.empty() ? "MADRIGO" : dir + "/MADRIGO";
        // The script writes its arguments to ARGS.TXT in the directory it runs in, so that file
        // shows both that it was started and what it was given.
        hpc.write_file(name,
                       "#!/bin/sh\necho \"$@\" > ARGS.TXT\nexit " + std::to_string(status) + "\n");
        // The host starts the script as a program, so it needs execute permission.
        std::filesystem::permissions(hpc.host_path(name), std::filesystem::perms::owner_all);
    }
};

} // namespace

TEST_F(UtilityTest, ReqDirWithoutAnInstrumentOpensOneFirst) {
    // R finds no instrument, so 0 and Enter answer the ID prompt before 80 and Enter give the
    // object type.
    hpc.keys("R0\r80\r Q");
    EXPECT_EQ(util(-1), 0);
    EXPECT_TRUE(shown("MUST FIRST OPEN DEVICE"));
    EXPECT_TRUE(shown("Device Connected"));
    EXPECT_TRUE(shown("LIST AN OBJECT DIRECTORY FOR A GIVEN TYPE OBJECT"));
    EXPECT_TRUE(shown("Bright Piano"));
    EXPECT_TRUE(shown("EXPD/KBD ID 0"));
    EXPECT_EQ(dir_requests(80), 2u) << "the quiet pass of Exp Con, then the listing";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(program_slot(10), 1);
    EXPECT_EQ(common('r', 3, 0), 1) << "an instrument is open in the utility";
    EXPECT_EQ(hpc.keys_left(), 1);
}

TEST_F(UtilityTest, EscAtTheIdPromptDropsTheItem) {
    // A hex escape takes in every hex digit after it. Q ends it here, but a menu key from A to F
    // straight after \x1b would be swallowed, and the string would have to be split.
    hpc.keys("R\x1bQ");
    EXPECT_EQ(util(-1), 0);
    EXPECT_TRUE(shown("MUST FIRST OPEN DEVICE"));
    EXPECT_FALSE(shown("LIST AN OBJECT DIRECTORY"));
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 0u);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(common('r', 3, 0), 0);
}

TEST_F(UtilityTest, ExpConWithTheIdInUseChangesNothing) {
    // Both cache marks are set beforehand, so that dropping them by mistake would show.
    common('w', 0, 1);
    common('w', 1, 1);
    hpc.keys("E0\rQ");
    util(0);
    EXPECT_EQ(common('r', 0, 0), 1) << "the caches are still this instrument's";
    EXPECT_EQ(common('r', 1, 0), 1);
    EXPECT_FALSE(shown("MUST FIRST OPEN DEVICE"));
    EXPECT_TRUE(shown("New Device ID  = 0"));
    EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 2u) << "identity and handshake";
    EXPECT_EQ(dir_requests(80), 0u);
    EXPECT_EQ(changed, 0);
}

TEST_F(UtilityTest, ExpConWithAnotherIdCollectsItsPrograms) {
    inst.settings.device_id = 3;
    // A mark left from the instrument before. Slot 200 is not among the programs the new pass
    // finds, so it reads 0 only if the table was cleared first.
    set_program_slot(200, 1);
    common('w', 0, 1);
    common('w', 1, 1);
    hpc.keys("E3\rQ");
    util(0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(common('r', 0, 0), 0) << "the cached Master Table was instrument 0's";
    EXPECT_EQ(common('r', 1, 0), 0) << "and so was the program-list directory";
    EXPECT_EQ(program_slot(200), 0) << "cleared before the pass";
    EXPECT_EQ(program_slot(10), 1);
    EXPECT_EQ(program_slot(1), 1);
    EXPECT_EQ(dir_requests(80), 1u);
    EXPECT_TRUE(shown("EXPD/KBD ID 3"));
}

// 127 is refused because System Exclusive uses it to address all devices, and -1 lies below the
// range. ID 5 is a valid number, but a Ramzone of 0 stops it before anything is sent. In each case
// no instrument is left open.
TEST_F(UtilityTest, ExpConRefusals) {
    struct Case {
        const char* keys;
        int32_t Ramzone;
        const char* message;
    } cases[] = {
        {"E127\rQ", ram_marker, "OUT OF RANGE!"},
        {"E-1\rQ", ram_marker, "OUT OF RANGE!"},
        {"E5\r Q", 0, "No MIDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        frames.clear();
        hpc.keys(c.keys);
        util(-1, 0, c.Ramzone);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(inst.count(sim::MsgKind::identity_request), 0u);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(common('r', 3, 0), 0);
    }
}

// After a connection that failed the MIDI tools still reach the wire.
TEST_F(UtilityTest, AFailedConnectionLeavesMidiOn) {
    // Records every byte on the wire and answers none, so the connection to ID 9 fails.
    class Listener : public pc::MidiPeer {
      public:
        Bytes heard;
        void on_byte(uint8_t b, uint64_t) override { heard.push_back(b); }
    } listener;
    start("peer", &listener);
    hpc.keys("E9\rC2\r7\rQ");
    util(-1);
    advance_us(100 * ms);
    EXPECT_EQ(changed, 1);
    ASSERT_GE(listener.heard.size(), 2u);
    // Only the last two bytes count, since the connection attempts come before them. Channel 2
    // goes out as 1 in the low half of the status byte, giving C1, and program 7 goes out as
    // typed.
    EXPECT_EQ(Bytes(listener.heard.end() - 2, listener.heard.end()), (Bytes{0xC1, 0x07}));
    EXPECT_EQ(common('r', 3, 0), 0) << "no instrument open on leaving";
}

TEST_F(UtilityTest, ObjectReadSavedToAFileAndLoadedBack) {
    // The dump's Esc checks take keys as they come; the x's are spare ones,
    // and the menu ignores those that are left.
    hpc.keys("L80\r10\rxxxxxxxxPPIANO.TAV\rQ");
    int16_t size = util(0);
    Bytes piano = image(80, 10);
    ASSERT_EQ(size, int16_t(piano.size()));
    EXPECT_TRUE(shown("Mem Object Pr[80] 10"));
    std::string file = hpc.read_file("PIANO.TAV");
    // The file holds 32 bytes before the object and 8 after it, so the object itself starts at
    // offset 32.
    ASSERT_EQ(file.size(), 32 + piano.size() + 8);
    EXPECT_EQ(file.substr(32, piano.size()), std::string(piano.begin(), piano.end()));

    use_buffer(object_buffer_size);
    frames.clear();
    hpc.keys("GPIANO.TAV\rQ");
    EXPECT_EQ(util(0), size);
    EXPECT_TRUE(shown("FIRST OBJECT in file has been read!"));
    EXPECT_EQ(Bytes(data(), data() + size), piano);
    // Covers both runs, as changed was not reset between them: reading an object from the
    // instrument or from a file does not count as a change.
    EXPECT_EQ(changed, 0);
}

TEST_F(UtilityTest, ObjectsWrittenOrDeletedMarkTheInstrumentChanged) {
    int16_t size = hold(10);
    hpc.keys("S80\r20\rQ");
    EXPECT_EQ(util(0, size), size);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(sim::store_answer(inst.store, 80, 20), nullptr);

    // Still 1 from the save above, which would hide whether the delete sets it.
    changed = 0;
    hpc.keys("D\x1bQ"); // even a delete given up counts
    util(0, size);
    EXPECT_EQ(changed, 1);
}

TEST_F(UtilityTest, NoObjectToSaveOrPut) {
    // No answers follow S and P, because each is refused before its first prompt. Were one to
    // prompt, it would take the next menu key as its answer.
    hpc.keys("SPQ");
    EXPECT_EQ(util(0), 0);
    EXPECT_EQ(hpc.bells(), 2) << "each refused with its bell";
    EXPECT_TRUE(requests(im_create_request).empty());
    EXPECT_FALSE(shown("Enter File Name"));
}

TEST_F(UtilityTest, AnUnreadableFileObjectLeavesNoObject) {
    // Twenty bytes are fewer than the 32 that stand before the object in a saved file. The read
    // fails after the buffer is in use, so the object held before is lost and the size comes back
    // as 0.
    hpc.write_file("BAD.TAV", std::string(20, '\x50'));
    int16_t size = hold(10);
    hpc.keys("GBAD.TAV\rQ");
    EXPECT_EQ(util(0, size), 0);
    EXPECT_TRUE(shown("Memory Object Invalid"));
    EXPECT_TRUE(shown_at(4, 51, "Mem Object not valid"));
}

// Nothing of the buffer is touched when the dialog is left or the transfer
// never opens: the object held stays.
TEST_F(UtilityTest, GivingUpBeforeTheBufferIsTouchedKeepsTheObject) {
    struct Case {
        const char* keys;
        int16_t id;
    } cases[] = {
        {"G\x1bQ", 0}, {"L\x1bQ", 0}, {"L80\r1\rQ", 5}, // no instrument answers to 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        frames.clear();
        // The object is put back for each case, so one case cannot spoil the next.
        int16_t size = hold(10);
        hpc.keys(c.keys);
        EXPECT_EQ(util(c.id, size), size);
        EXPECT_EQ(Bytes(data(), data() + size), image(80, 10));
        EXPECT_FALSE(shown("Memory Object Invalid"));
    }
}

// Entering the menu reads the display once, so Q alone gives 1. U, Esc, '?' and C each cause one
// more read on the next pass, while M, G, F and P do not.
TEST_F(UtilityTest, TheDisplayIsReadOnPassesOfOtherItems) {
    struct Case {
        const char* keys;
        uint64_t stop_after_us; // a key that ends a capture, 0 none
        size_t reads;
    } cases[] = {
        {"Q", 0, 1},
        {"UQ", 0, 2},
        {"\x1b?Q", 0, 3}, // Esc and '?' do not leave
        {"MNNNQ", 5000 * ms, 1},
        {"G\x1bQ", 0, 1},
        {"F\x1bQ", 0, 1},
        {"PQ", 0, 1},
        {"C\x1bQ", 0, 2}, // Chg Prg given up at its channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        inst.log.clear();
        if (c.stop_after_us) hpc.key_at(pc::now_us() + c.stop_after_us, ' ');
        hpc.keys(c.keys);
        util(0);
        EXPECT_EQ(inst.count(sim::MsgKind::display_request), c.reads);
    }
}

TEST_F(UtilityTest, ChgPrgDropsTheCachedMasterTable) {
    common('w', 0, 1);
    // No ID is typed although none is open: a program change needs only a channel and a program,
    // here 1 and 1.
    hpc.keys("C1\r1\rQ");
    util(-1);
    EXPECT_EQ(common('r', 0, 0), 0);
    EXPECT_TRUE(shown("Channel = 1      Program = 1"));
}

TEST_F(UtilityTest, MissingScreenFileReturnsTheObjectAsItCame) {
    std::remove(hpc.host_path("tavrou.scr").c_str());
    hpc.keys(" ");
    // 77 is an arbitrary size that must come back unaltered. The space answers the message.
    EXPECT_EQ(util(0, 77), 77);
    EXPECT_TRUE(shown("Screen file tavrou.scr missing, Check active dir."));
    EXPECT_EQ(inst.count(sim::MsgKind::display_request), 0u);
}

TEST_F(UtilityTest, BldSngStartsMadrigoFromTheMenu) {
    madrigo("", 0);
    hpc.keys("BQ");
    util(-1);
    EXPECT_EQ(hpc.read_file("ARGS.TXT"), "/q\n");
}

// Calls song_file directly from several current directories. The root already ends in a backslash
// and a subdirectory does not, so the first two cases check both ways of joining the program's
// name to the path.
TEST_F(UtilityTest, SongFileFromTheCurrentDirectory) {
    struct Case {
        const char* dir; // under C:\, "" the root
        int status;      // of the fake MADRIGO; -1 none there
        const char* running;
        const char* error;
        const char* text;
    } cases[] = {
        {"", 0, "Running C:\\MADRIGO ", nullptr, nullptr},
        {"SONGS", 0, "Running C:\\SONGS\\MADRIGO ", nullptr, nullptr},
        // A program that ran and failed says so with its status, not an error number.
        {"", 3, "Running C:\\MADRIGO ", "C:\\MADRIGO ended with status 3", "Any Key to Continue."},
        {"EMPTY", -1, "Running C:\\EMPTY\\MADRIGO ", "Error 2 trying to run C:\\EMPTY\\MADRIGO",
         "No such file or directory - Any Key to Continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " " + std::to_string(c.status));
        frames.clear();
        std::string dir = c.dir;
        if (!dir.empty()) std::filesystem::create_directories(hpc.host_path(dir));
        if (c.status >= 0) madrigo(dir, c.status);
        // Two cases run in the root, and a file left by the first would make the second pass
        // without its script having run.
        std::remove(hpc.host_path(dir.empty() ? "ARGS.TXT" : dir + "/ARGS.TXT").c_str());
        hpc.keys(c.error ? " " : "");
        call([&] {
            pc::con_clrscr();
            pc::dos_chdir(("C:\\" + dir).c_str());
            song_file(0);
            pc::dos_chdir("C:\\");
            return 0;
        });
        EXPECT_TRUE(shown(c.running));
        if (c.status >= 0) {
            EXPECT_EQ(hpc.read_file(dir.empty() ? "ARGS.TXT" : dir + "/ARGS.TXT"), "/q\n");
        }
        // Only a program that could not be started gives this text; status 3 comes from one that
        // ran.
        EXPECT_EQ(c.status == -1, shown("trying to run"));
        if (c.error) {
            EXPECT_TRUE(shown(c.error));
            EXPECT_TRUE(shown(c.text));
        }
        EXPECT_EQ(hpc.keys_left(), 1) << "the error's key was read";
    }
}

TEST_F(UtilityTest, SongFileRefusesAPathTooLong) {
    std::string dir = "C:";
    std::string host;
    for (int i = 0; i < 6; ++i) { // C: and six levels of nine: 56 characters
        dir += "\\DIR" + std::to_string(10000 + i);
        host += (host.empty() ? "" : "/") + std::string("DIR") + std::to_string(10000 + i);
    }
    std::filesystem::create_directories(hpc.host_path(host));
    // The script is there and can run, so only the length can stop it: 56 characters plus the 8 of
    // \MADRIGO make 64.
    madrigo(host, 0);
    hpc.keys(" ");
    call([&] {
        pc::dos_chdir(dir.c_str());
        song_file(0);
        return 0;
    });
    EXPECT_TRUE(shown("Error. Path name too long"));
    EXPECT_FALSE(shown("Running"));
    EXPECT_FALSE(hpc.file_exists(host + "/ARGS.TXT"));
}
