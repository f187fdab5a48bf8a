// The file dialog over a folder with files and a dotted subfolder, and the
// output-destination question.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "shell/script_keys.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/keys.h"
#include "shell/params.h"
#include "shell/window.h"

namespace {

using pc::ext_key;
namespace sc = pc::scan;

constexpr int tab = key_tab, enter = key_enter, esc = key_esc, bs = key_backspace;

// Sets up C:\DATA as the current folder with two .TAV files, one file of another type, and a
// subfolder whose own name has a dot, so that a search for the extension can go wrong on the path.
// A test queues its keys and calls dialog, which runs get_fn, then reads the outcome or the
// screen.
class FileDialogTest : public ::testing::Test {
  protected:
    harness::HeadlessPc pc;

    void SetUp() override {
        // The dialog, the windows, the chains and the parameters keep their state between calls,
        // so all of them go back to their start before a test.
        pc.reset();
        window_reset();
        filedlg_reset();
        chain_reset();
        alloc_log_reset();
        params_reset();
        param_table[par_list_text].value = 1; // apart from the pop-up text colour 0
        pc.write_file("DATA/A.TAV", "a");
        pc.write_file("DATA/B.TAV", "b");
        pc.write_file("DATA/C.MOM", "c");
        pc.write_file("DATA/SUB.DIR/X.TAV", "x");
        // The dialog opens on the current folder, so this is what makes its first criteria
        // C:\DATA\*.TAV.
        pc::dos_chdir("C:\\DATA");
        win_on(0, 1, 1, 80, 25, 1, 14);
    }

    void script(const std::vector<int>& keys) { keyscript::script(pc, keys); }

    // status tells how the run ended, rc is what get_fn returned and result is the name it wrote.
    struct Outcome {
        int status;
        int16_t rc;
        std::string result;
    };

    Outcome dialog(const std::vector<int>& keys, const char* pattern = ".TAV") {
        script(keys);
        char result[fn_result_size];
        // A marker that must still be there when the dialog is aborted or refuses a name.
        std::strcpy(result, "untouched");
        // No result of get_fn expected here is -99. It remains when the keys run out, because the
        // run then ends before get_fn returns.
        int16_t rc = -99;
        int status = pc.run([&] { rc = get_fn(1, param_table, pattern, result); });
        return {status, rc, result};
    }

    // The list's twelve lines, rows 12 to 23 of the screen from column 8.
    std::string list_line(int line) {
        std::string r = pc.row(11 + line).substr(7, 12);
        // On a blank line find_last_not_of finds nothing, and its npos plus 1 wraps to 0, which
        // gives an empty string.
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }
};

using keyscript::operator+;
using keyscript::typed;

TEST_F(FileDialogTest, ShowsTheCriteriaAndTheMatchingFiles) {
    // With no keys the run ends while the dialog waits, so its window is still on the screen to be
    // read.
    Outcome o = dialog({});
    EXPECT_EQ(o.status, harness::HeadlessPc::script_ended);
    EXPECT_TRUE(pc.screen_has("[PGDN,TAB]=List  [PGUP,TAB]=NameCriteria")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("[ENTER]=OKDone   [ESC]=Abort")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("File: C:\\DATA\\*.TAV")) << pc.screen();
    EXPECT_EQ(list_line(1), "A.TAV");
    EXPECT_EQ(list_line(2), "B.TAV");
    EXPECT_EQ(list_line(3), ""); // neither C.MOM nor the folder SUB.DIR
    // No item selected yet: the names are in the window's text colour.
    EXPECT_EQ(pc.attr(8, 12), (3 << 4) | 0);
}

struct DialogCase {
    const char* name;
    std::vector<int> keys;
    // The length of the name when one is chosen (13 for C:\DATA\B.TAV), -1 after Esc, -2 when the
    // path is too long.
    int16_t rc;
    const char* result;
};

class DialogKeysTest : public FileDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogKeysTest, KeysGiveTheName) {
    const DialogCase& c = GetParam();
    Outcome o = dialog(c.keys);
    EXPECT_EQ(o.status, harness::HeadlessPc::returned) << pc.screen();
    EXPECT_EQ(o.rc, c.rc);
    EXPECT_EQ(o.result, c.result);
    // A key left over would mean that the dialog closed earlier than the case expects.
    EXPECT_EQ(pc.keys_left(), 0);
    // An empty list must not be handed to dechain, which prints this for a null root.
    EXPECT_FALSE(pc.screen_has("Null root")) << pc.screen();
    EXPECT_EQ(window_stack.current, nullptr) << "the dialog's window is closed";
}

// A first letter typed replaces the *.TAV after the folder, so "song" gives C:\DATA\SONG.TAV. A
// first Backspace edits the text instead: six of them turn C:\DATA\*.TAV into C:\DATA, and x then
// makes C:\DATAX.TAV, 12 characters. Names are put in capitals and cut to eight and three
// characters. Enter on an empty name or on an extension alone does not close the dialog, so these
// cases need the Esc that follows. The k in the last case answers the wait after the error
// message.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeysTest,
    ::testing::Values(
        DialogCase{"TabDownEnter", {tab, ext_key(sc::down), enter}, 13, "C:\\DATA\\B.TAV"},
        DialogCase{"PgDnEnter", {ext_key(sc::pgdn), enter}, 13, "C:\\DATA\\A.TAV"},
        DialogCase{"UpAtTheTopStays", {tab, ext_key(sc::up), enter}, 13, "C:\\DATA\\A.TAV"},
        DialogCase{"DownAtTheEndStays",
                   {tab, ext_key(sc::down), ext_key(sc::down), ext_key(sc::down), enter},
                   13,
                   "C:\\DATA\\B.TAV"},
        DialogCase{"TypedName", typed("song") + std::vector<int>{enter}, 16, "C:\\DATA\\SONG.TAV"},
        DialogCase{"TypedExtension", typed("song.mom") + std::vector<int>{enter}, 16,
                   "C:\\DATA\\SONG.MOM"},
        DialogCase{"CapitalQ", typed("Q") + std::vector<int>{enter}, 13, "C:\\DATA\\Q.TAV"},
        DialogCase{"NinthCharacterIgnored", typed("abcdefghi") + std::vector<int>{enter}, 20,
                   "C:\\DATA\\ABCDEFGH.TAV"},
        DialogCase{"FourthExtensionCharacterIgnored",
                   typed("abcdefgh.tavx") + std::vector<int>{enter}, 20, "C:\\DATA\\ABCDEFGH.TAV"},
        DialogCase{"LongExtensionCutToThree", typed("a.abcdef") + std::vector<int>{enter}, 13,
                   "C:\\DATA\\A.ABC"},
        DialogCase{"SlashIsAFolderSeparator", typed("sub/abcdefghi") + std::vector<int>{enter}, 24,
                   "C:\\DATA\\SUB\\ABCDEFGH.TAV"},
        DialogCase{"EmptyNameAsksAgain", typed("x") + std::vector<int>{bs, enter, esc}, -1,
                   "untouched"},
        DialogCase{"ExtensionAloneAsksAgain", typed(".tav") + std::vector<int>{enter, esc}, -1,
                   "untouched"},
        DialogCase{"DottedFolderStillGetsTheExtension",
                   typed("sub.dir\\song") + std::vector<int>{enter}, 24,
                   "C:\\DATA\\SUB.DIR\\SONG.TAV"},
        DialogCase{"WildcardInDottedFolder",
                   typed("sub.dir\\*.tav") + std::vector<int>{enter, enter}, 21,
                   "C:\\DATA\\SUB.DIR\\X.TAV"},
        DialogCase{"WildcardWithoutMatchDoesNothing", typed("*.xyz") + std::vector<int>{enter, esc},
                   -1, "untouched"},
        DialogCase{"Esc", {esc}, -1, "untouched"},
        DialogCase{"EscInListMode", {tab, esc}, -1, "untouched"},
        DialogCase{"F1Derives", typed("zz") + std::vector<int>{ext_key(sc::f1), tab, enter}, 13,
                   "C:\\DATA\\A.TAV"},
        DialogCase{"PgUpBackToCriteria",
                   {ext_key(sc::pgdn), ext_key(sc::pgup), 'n', enter},
                   13,
                   "C:\\DATA\\N.TAV"},
        DialogCase{"BackspaceEditsThePath",
                   std::vector<int>{bs, bs, bs, bs, bs, bs} + typed("x") + std::vector<int>{enter},
                   12, "C:\\DATAX.TAV"},
        DialogCase{"TooLong",
                   typed("aaaaaaaa\\bbbbbbbb\\cccccccc\\dddddddd") + std::vector<int>{enter, 'k'},
                   -2, "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

// The messages of the dialog's ends are seen while they wait for their key;
// closing the window then gives back what it covered.
TEST_F(FileDialogTest, TooLongIsReported) {
    // No key follows Enter, unlike in the TooLong case above, so the run stops at the wait with
    // the message still visible.
    dialog(typed("aaaaaaaa\\bbbbbbbb\\cccccccc\\dddddddd") + std::vector<int>{enter});
    // Written at the typing position, so it wraps in the window.
    EXPECT_TRUE(pc.screen_has("ddddddddErr")) << pc.screen();
    // The second half of the word Error, carried over to the next row of the window.
    EXPECT_TRUE(pc.screen_has("or, Path + File name too long")) << pc.screen();
}

// The length is checked for a name picked from the list as well as for a typed one, and in the
// same folder one file fits while the other does not.
TEST_F(FileDialogTest, ListedNameTooLongWithItsPath) {
    pc.write_file("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/ABCDEFGH.TAV", "x");
    pc.write_file("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/S.TAV", "x");
    pc::dos_chdir("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD");
    // 39 characters of path: S.TAV makes 44, ABCDEFGH.TAV 51.
    Outcome o = dialog({tab, ext_key(sc::down), enter});
    EXPECT_EQ(o.rc, 44);
    EXPECT_EQ(o.result, "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\S.TAV");
    // The list is in name order, so ABCDEFGH.TAV comes first and Enter without a Down picks it; k
    // answers the error message.
    o = dialog({tab, enter, 'k'});
    EXPECT_EQ(o.status, harness::HeadlessPc::returned);
    EXPECT_EQ(o.rc, -2);
    EXPECT_EQ(o.result, "untouched");
    EXPECT_EQ(pc.keys_left(), 0);
    EXPECT_EQ(window_stack.current, nullptr);
}

TEST_F(FileDialogTest, ReopensWhereItWasLeftForTheSamePattern) {
    // Esc returns no name, yet the criteria typed so far are remembered for the next call.
    EXPECT_EQ(dialog(typed("sub.dir\\*.tav") + std::vector<int>{esc}).rc, -1);
    Outcome o = dialog({tab, enter});
    EXPECT_EQ(o.result, "C:\\DATA\\SUB.DIR\\X.TAV");
    // A pattern that differs from the last one, if only in its first character, discards the
    // remembered criteria, so the list is that of C:\DATA again.
    o = dialog({tab, enter}, "?TAV");
    EXPECT_EQ(o.result, "C:\\DATA\\A.TAV");
}

TEST_F(FileDialogTest, ScrollsOneLineAtTheEndOfTheView) {
    // More files than the twelve lines of the list, with numbers of two digits so that name order
    // is number order.
    for (int i = 1; i <= 30; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "MANY/F%02d.TAV", i);
        pc.write_file(name, "f");
    }
    pc::dos_chdir("C:\\MANY");
    std::vector<int> keys = {tab};
    // Twelve steps down from F01 select F13, one more than the view holds, so the view moves by
    // one line and shows F02 to F13.
    for (int i = 0; i < 12; i++)
        keys.push_back(ext_key(sc::down));
    // The keys run out with the dialog open, which leaves the scrolled list on the screen for the
    // checks.
    EXPECT_EQ(dialog(keys).status, harness::HeadlessPc::script_ended);
    EXPECT_EQ(list_line(1), "F02.TAV");
    EXPECT_EQ(list_line(12), "F13.TAV");
    EXPECT_EQ(pc.attr(8, 23), (3 << 4) | 15); // selected: parameter row 6
    EXPECT_EQ(pc.attr(8, 22), (3 << 4) | 1);  // the others: parameter row 5
    pc.key(enter);                            // into the list
    pc.key(enter);
    // A separate call of get_fn, not a continuation of the one above: the first Enter accepts the
    // wildcard and goes to the list, the second takes its top item.
    int16_t rc = 0;
    char result[fn_result_size];
    pc.run([&] { rc = get_fn(1, param_table, ".TAV", result); });
    EXPECT_STREQ(result, "C:\\MANY\\F01.TAV") << "a new call starts the list at the top";
}

TEST_F(FileDialogTest, NoMemoryForTheList) {
    // No near memory is left, so the first node of the file list cannot be allocated.
    pc::set_near_budget(harness::near_bytes_used());
    Outcome o = dialog({});
    EXPECT_EQ(o.status, harness::HeadlessPc::script_ended);
    EXPECT_TRUE(pc.screen_has("MALLOC Error, out of memory (first link)")) << pc.screen();
    // The budget is unchanged, so the second call fails in the same way; the key ends its wait,
    // and get_fn returns -1 as it does for Esc.
    pc.key('k');
    char result[fn_result_size];
    int16_t rc = 0;
    pc.run([&] { rc = get_fn(1, param_table, ".TAV", result); });
    EXPECT_EQ(rc, -1);
}

struct DestCase {
    const char* name;
    // Whether OUT.TXT is already there, which decides if the overwrite question comes up.
    bool exists;
    const char* keys;
    // The length of the destination, 0 for an empty file name, -1 after Esc, -2 when an existing
    // file is to be kept.
    int16_t rc;
    const char* dest;
};

// Takes the folder and the resets from the file dialog's fixture; the dialog itself is not used.
class PrintToTest : public FileDialogTest, public ::testing::WithParamInterface<DestCase> {};

TEST_P(PrintToTest, ChoiceGivesDestination) {
    const DestCase& c = GetParam();
    // Written to the current folder in capitals, while the keys type out.txt: the existing file is
    // found whatever the case of its letters.
    if (c.exists) pc.write_file("DATA/OUT.TXT", "old");
    pc::con_window(1, 1, 80, 25);
    pc.keys(c.keys);
    print_path dest;
    // A marker that differs from the expected destinations, so dest must have been written even
    // where the choice is declined.
    std::strcpy(dest, "xxxx");
    int16_t rc = -99;
    pc.run([&] { rc = print_to(dest); });
    EXPECT_EQ(rc, c.rc);
    EXPECT_STREQ(dest, c.dest);
    EXPECT_TRUE(pc.screen_has(" Enter Choice [P/1/2/F]")) << pc.screen();
    if (c.exists) {
        // Holds after a yes to overwriting too: print_to just settles the name, and the old
        // content is still there when it returns.
        EXPECT_EQ(pc.read_file("DATA/OUT.TXT"), "old");
    }
}

// Enter and a key that is not offered both mean the printer. The destination alone does not tell
// whether to go on: Esc leaves PRN in it with -1, and a kept file leaves out.txt with -2, so a
// caller has to look at the result first.
INSTANTIATE_TEST_SUITE_P(
    Choices, PrintToTest,
    ::testing::Values(
        DestCase{"LowerP", false, "p", 3, "PRN"}, DestCase{"Enter", false, "\r", 3, "PRN"},
        DestCase{"Unlisted", false, "z", 3, "PRN"}, DestCase{"Lpt1", false, "1", 4, "LPT1"},
        DestCase{"Lpt2", false, "2", 4, "LPT2"}, DestCase{"Esc", false, "\x1b", -1, "PRN"},
        DestCase{"FileEnterAlone", false, "F\r", 0, ""},
        DestCase{"FileEsc", false, "fab\x1b", -1, ""},
        DestCase{"NewFile", false, "Fout.txt\r", 7, "out.txt"},
        DestCase{"ExistingKept", true, "Fout.txt\rn", -2, "out.txt"},
        DestCase{"ExistingOverwritten", true, "Fout.txt\ry", 7, "out.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialogTest, ExistingFileQuestion) {
    pc.write_file("DATA/OUT.TXT", "old");
    pc.keys("Fout.txt\rn");
    print_path dest;
    // Counted before the run, so the check below is for the one bell of the question.
    int bells = pc.bells();
    pc.run([&] { print_to(dest); });
    EXPECT_TRUE(pc.screen_has(" File Exists!")) << pc.screen();
    EXPECT_TRUE(pc.screen_has("Overwrite? [N/Y] ")) << pc.screen();
    EXPECT_EQ(pc.bells(), bells + 1);
}

} // namespace
