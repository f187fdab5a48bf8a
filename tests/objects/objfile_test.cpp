// Object files: hand-made .TAV, .MOM and .KOF files read through the file
// dialog, and files written by put_fi read back byte for byte.
#include <cerrno>
#include <cstring>

#include "objects/objtest.h"
#include "pc/files.h"
#include "shell/crit_err.h"
#include "shell/params.h"

using namespace objtest;

namespace {

// Builds a .MOM file: a 36-byte header, the images back to back, then whatever end the case wants.
// The caller chooses the end because a good file closes with four zero bytes, while other cases
// end in Ctrl-Z bytes or nothing.
std::string mom_file(const std::vector<std::string>& images, const std::string& end) {
    std::string body;
    for (const auto& i : images)
        body += i;
    // The length field is the negated size of the images plus four, big-endian. The four bytes are
    // counted even when end is shorter or empty. Three images of 100, 200 and 300 bytes give -(600
    // + 4) = -604, stored as ff ff fd a4.
    std::string h = "SROM" + zeros(28) + be32(uint32_t(-int32_t(body.size() + 4)));
    return h + body + end;
}

// Builds a .KOF file: a 512-byte header followed by bare images. There is no length or object
// count in the header, so the reader can find the end only from the images and the file size.
std::string kof_file(const std::vector<std::string>& images, const std::string& end) {
    // 30 characters of text, a zero, a Ctrl-Z and 480 zeros make 512. The zero and the Ctrl-Z are
    // appended as single characters because a zero inside a plain literal would end the string
    // there.
    std::string h = std::string("From Tavro - Tessaly Midiware ") + '\0' + '\x1a' + zeros(480);
    for (const auto& i : images)
        h += i;
    return h + end;
}

// One hand-made file: its name and bytes, the keys typed after the name, the
// results of get_fi call after call, and a message the run must show.
struct FileCase {
    // Also becomes the test name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* what;
    const char* name;
    // Empty means that no file is created, which is how NoSuchFile works.
    std::string bytes;
    // Every key must be used up by the run. A key left over fails the test, so list exactly the
    // questions and pauses that the case reaches.
    std::string answers;
    // Positive values are object sizes, 0 is the normal end and negative values are failures. The
    // last value also selects which checks the test makes on the buffer and the file name.
    std::vector<int> results;
    // More than display text: a failing case whose message contains ERROR in capitals is checked
    // as a failed object read, and other failures as ones that never reached an object.
    const char* message;
};

// Lets GoogleTest print a failing parameter by its short label instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.what;
}

// A directory record announcing 200 bytes of data, used by the two truncation cases. It must stay
// above file_cases, since objects in one source file are initialised in order of definition and
// the table copies from it.
const std::string rec80 = record(80, 8, 200, uint32_t(ram_marker), "NEXT");

// Sizes sit on the edges of the rules: 31953 bytes is accepted and 31954 refused, and lengths
// below four are damage. A bare image starts with type, id and a big-endian 16-bit length, so 50
// 01 ff f0 is type 80, id 1 and length 65520; it must be reported as too large, not as below four.
// The literal 50 01 00 02 needs its explicit length because it contains a zero. A space among the
// answers dismisses the buffer too small message, which waits for a key.
const FileCase file_cases[] = {
    {"TavWithHeader",
     "T.TAV",
     info_header("First line", "Second line") + tav_object(80, 7, 100, "PROG A") +
         tav_object(71, 8, 50, "LIST") + zeros(8),
     "Y",
     {100, 50, 0},
     "File Info=> First line"},
    {"TavHeaderRefused",
     "T.TAV",
     info_header("First line", "") + tav_object(80, 7, 100, "A") + zeros(8),
     "N",
     {-2},
     "Not Loaded"},
    {"TavWithoutHeader",
     "T.TAV",
     tav_object(80, 7, 100, "PROG A") + zeros(8),
     "",
     {100, 0},
     "No File Info Header"},
    {"TavCutInsideARecord",
     "T.TAV",
     tav_object(80, 7, 100, "A") + rec80.substr(0, 20),
     "",
     {100, -3},
     "ERROR - directory len wrong"},
    {"TavCutInsideTheData",
     "T.TAV",
     tav_object(80, 7, 100, "A") + rec80 + image(80, 8, 200).substr(0, 150),
     "",
     {100, -3},
     "ERROR  Object length wrong"},
    {"TavLargestObject",
     "T.TAV",
     tav_object(80, 7, 31953, "BIG") + zeros(8),
     "",
     {31953, 0},
     "File: C:\\T.TAV Opened"},
    {"TavObjectTooLarge",
     "T.TAV",
     tav_object(80, 7, 31954, "BIG") + zeros(8),
     " ",
     {-3},
     "ERROR - buffer too small"},
    {"TavNoEndMarker", "T.TAV", tav_object(80, 7, 100, "A"), "", {100, 0}, "Opened"},
    {"TavEndMarkerCutShort",
     "T.TAV",
     tav_object(80, 7, 100, "A") + zeros(5),
     "",
     {100, 0},
     "Opened"},
    {"TavZeroPaddingAfterEnd",
     "T.TAV",
     tav_object(80, 7, 100, "A") + zeros(8) + zeros(40),
     "",
     {100, 0},
     "Opened"},
    {"TavCtrlZPaddingAfterEnd",
     "T.TAV",
     tav_object(80, 7, 100, "A") + zeros(8) + std::string(100, '\x1a'),
     "",
     {100, 0},
     "Opened"},
    {"TavLengthBelowFour",
     "T.TAV",
     record(80, 7, 2, uint32_t(ram_marker), "A") + "\x50\x07" + zeros(8),
     "",
     {-3},
     "ERROR  Object length wrong"},
    {"TavSizeZero",
     "T.TAV",
     tav_object(80, 7, 100, "A") + record(80, 9, 0, 0, "Z") + zeros(8),
     "",
     {100, -3},
     "ERROR  Object length wrong"},
    {"TavShortHeaderNotShown", "T.TAV", "11abc", "", {-3}, "ERROR - directory len wrong"},
    {"MomThreeObjects",
     "T.MOM",
     mom_file({image(80, 1, 100), image(80, 2, 200), image(71, 3, 300)}, zeros(4)),
     "Y",
     {100, 200, 300, 0},
     "File Info=> SROM"},
    {"MomCtrlZAfterLastObject",
     "T.MOM",
     mom_file({image(80, 1, 100), image(80, 2, 200)}, "\x1a\x1a"),
     "Y",
     {100, 200, 0},
     "File Info=> SROM"},
    {"MomHeaderShort", "T.MOM", "SROM" + zeros(10), "", {-3}, "Wrong File format"},
    {"MomNegativeLength",
     "T.MOM",
     mom_file({"\x50\x01\xff\xf0" + zeros(12)}, zeros(4)),
     "Y ",
     {-3},
     "ERROR - buffer too small"},
    {"MomLengthBelowFour",
     "T.MOM",
     mom_file({std::string("\x50\x01\x00\x02", 4)}, zeros(4)),
     "Y",
     {-3},
     "ERROR  Object length wrong"},
    {"MomImageCut",
     "T.MOM",
     mom_file({image(80, 1, 100).substr(0, 60)}, ""),
     "Y",
     {-3},
     "ERROR  Object length wrong"},
    {"KofTwoObjects",
     "T.KOF",
     kof_file({image(80, 1, 100), image(75, 2, 64)}, ""),
     "Y",
     {100, 64, 0},
     "File Info=> From Tavro - Tessaly Midiware"},
    {"KofCtrlZAfterLastObject",
     "T.KOF",
     kof_file({image(80, 1, 100)}, "\x1a\x1a\x1a"),
     "Y",
     {100, 0},
     "File Info=> From Tavro"},
    {"KofHeaderShort", "T.KOF", kof_file({}, "").substr(0, 300), "", {-3}, "Wrong File format"},
    {"WrongExtension", "T.TXT", "anything", "", {-2}, "Wrong File Extension"},
    {"NoSuchFile", "NONE.TAV", "", "", {-2}, "CAN NOT OPEN C:\\NONE.TAV"},
};

// What a GET leaves: the results call after call, the memory list (one
// object held before the load, then what was loaded), the file name.
struct Load {
    // Holds the return value of each reading call; the closing call after a failure is not
    // recorded.
    std::vector<int> results;
    // Owned by the test, which must release it with dechain_oms.
    chain_link* root = nullptr;
    // Starts with a recognisable text so a test can tell whether get_fi replaced it.
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    // Sampled before the closing call, so it shows whether get_fi closed the file by itself.
    bool open_after = false; // the file was still open after the last read
};

// Shared loading steps for the reading tests, and through PutFiTest for reading back what was
// written.
class GetFiTest : public ObjectsTest {
  protected:
    // Reads like GET: objects until the end or a failure, then close_request.
    Load load(const std::string& name, const std::string& answers,
              int16_t mode = -object_buffer_size) {
        Load l;
        // One 77-byte object is in memory first, so loaded objects start at index 1 of the
        // entries.
        l.root = list_of({77});
        // The name goes into the keyboard queue before the answers, because the file dialog reads
        // it first.
        type_name(name);
        pc.keys(answers);
        pc.run([&] {
            for (;;) {
                // The same call is repeated; get_fi keeps its place in the open file between calls
                // through object_file_state.
                int16_t r = get_fi(level, object_buffer, mode, l.file_name, param_table);
                l.results.push_back(r);
                l.open_after = object_file_state.open != 0;
                // Zero ends the loop without a closing call, so the file must already be closed by
                // then. Only a negative result is followed by close_request.
                if (r <= 0) {
                    if (r < 0)
                        get_fi(level, object_buffer, close_request, l.file_name, param_table);
                    break;
                }
                int16_t err = 0;
                // The object is added to the list before the next call reuses object_buffer.
                l.root = add_mem_obj(l.root, object_buffer, 1, &err);
                // A positive mode asks for one object only, so a second call would not continue
                // this file.
                if (mode > 0) break;
            }
        });
        return l;
    }

    // The object held before the load is still there as it was.
    void expect_kept(const Load& l) {
        auto list = entries(l.root);
        ASSERT_GE(list.size(), 1u);
        // Type 80, id 1 and the name OBJ1 at offset 16 are what list_of gives its first object;
        // both the entry and all 77 data bytes are compared.
        EXPECT_EQ(list[0]->type, 80);
        EXPECT_EQ(list[0]->id, 1);
        EXPECT_EQ(list[0]->size, 77);
        EXPECT_STREQ(list[0]->name, "OBJ1");
        std::string d(reinterpret_cast<const char*>(list[0]->data), 77);
        EXPECT_EQ(d, image(80, 1, 77, "OBJ1", 16));
    }
};

// Combines the loading steps with the table rows, so each row runs as a separate test with a fresh
// fixture.
class GetFiFile : public GetFiTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GetFiFile, GivesItsResultsAndKeepsMemory) {
    const FileCase& c = GetParam();
    if (!c.bytes.empty()) pc.write_file(c.name, c.bytes);
    Load l = load(c.name, c.answers);
    EXPECT_EQ(l.results, c.results);
    EXPECT_TRUE(pc.screen_has(c.message)) << pc.screen();
    // Keys left in the queue mean that get_fi skipped a question or pause the case expects.
    EXPECT_EQ(pc.keys_left(), 0) << "a question was not asked";
    EXPECT_EQ(object_file_state.open, 0);
    expect_kept(l);
    // Counts the positive results. For 100, 50, 0 that is two, so with the object held before, the
    // list must have three entries.
    size_t loaded = 0;
    for (int r : c.results)
        loaded += r > 0;
    EXPECT_EQ(entries(l.root).size(), 1 + loaded);
    // Splits failures by message: an object that failed to read must leave a cleared entry, while
    // a refusal or a bad file header must leave the buffer untouched.
    if (c.results.back() < 0 && std::strstr(c.message, "ERROR")) {
        // A failed object read leaves nothing in the buffer that could pass for one.
        EXPECT_EQ(object_buffer->dir.type, 0);
        EXPECT_EQ(object_buffer->dir.id, 0);
        EXPECT_STREQ(l.file_name, "NO FILE OPEN.tav");
    } else if (c.results.back() < 0) {
        EXPECT_EQ(object_buffer->dir.id, 1); // no object read: the buffer is as it was
    } else {
        // On success the caller's name becomes the full path, drive included.
        EXPECT_STREQ(l.file_name, (std::string("C:\\") + c.name).c_str());
    }
    dechain_oms(l.root);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GetFiFile, ::testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(GetFiTest, TavEntryKeepsZoneAndMarkAndCutsTheName) {
    // A name that fills its 16 bytes, followed by a non-zero terminator byte.
    std::string rec = record(80, 7, 40, 0x524F4D31, "ABCDEFGHIJKLMNOPQ", '*', 'Z');
    // The name has 17 letters and the byte after the name field is Z, so the reader has to end the
    // name itself after 16 characters.
    pc.write_file("N.TAV", rec + image(80, 7, 40) + zeros(8));
    Load l = load("N.TAV", "");
    ASSERT_EQ(l.results, (std::vector<int>{40, 0}));
    obj_dir* e = entries(l.root)[1];
    EXPECT_EQ(std::strlen(e->name), 16u);
    EXPECT_EQ(std::string(e->name), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(e->zone, 0x524F4D31u);
    EXPECT_EQ(e->mark, '*');
    dechain_oms(l.root);
}

TEST_F(GetFiTest, BareImagesAreNamedFromTheTypeRows) {
    // Type 80 names at 16; type 70's offset 32 lies outside a 20-byte object;
    // type 72 has no name offset.
    pc.write_file("N.KOF", kof_file({image(80, 1, 60, "PIANO", 16), image(70, 2, 20),
                                     image(72, 3, 30), image(80, 4, 40, "ABCDEFGHIJKLMNOPQRS", 16)},
                                    ""));
    // The four objects arrive at indexes 1 to 4, behind the one already held.
    Load l = load("N.KOF", "Y");
    ASSERT_EQ(l.results, (std::vector<int>{60, 20, 30, 40, 0}));
    auto list = entries(l.root);
    EXPECT_STREQ(list[1]->name, "PIANO");
    EXPECT_STREQ(list[2]->name, "NoNameFound");
    EXPECT_STREQ(list[3]->name, "NoNameFound");
    EXPECT_EQ(std::string(list[4]->name), "ABCDEFGHIJKLMNOP"); // cut at the object's end
    for (size_t i = 1; i < list.size(); ++i) {
        // A bare image has no directory record, so the mark and zone are filled in by the reader.
        EXPECT_EQ(list[i]->mark, '#');
        EXPECT_EQ(list[i]->zone, uint32_t(ram_marker));
    }
    EXPECT_EQ(list[2]->type, 70);
    EXPECT_EQ(list[2]->id, 2);
    EXPECT_EQ(list[2]->size, 20);
    dechain_oms(l.root);
}

TEST_F(GetFiTest, InformationLinesAreCutAtTheirFields) {
    // Two characters and two 61-byte fields make the full 124-byte header. Both fields are filled
    // completely, with no terminator, so only a cut at 60 characters keeps the first from running
    // into the second.
    std::string h = "11" + std::string(61, 'A') + std::string(61, 'B');
    pc.write_file("I.TAV", h + tav_object(80, 7, 30, "X") + zeros(8));
    Load l = load("I.TAV", "Y");
    EXPECT_EQ(l.results, (std::vector<int>{30, 0}));
    EXPECT_TRUE(pc.screen_has("File Info=> " + std::string(60, 'A'))) << pc.screen();
    EXPECT_FALSE(pc.screen_has(std::string(61, 'A')));
    // The 12 spaces match the width of the "File Info=> " label, which puts the second line under
    // the first.
    EXPECT_TRUE(pc.screen_has(std::string(12, ' ') + std::string(60, 'B')));
    EXPECT_FALSE(pc.screen_has(std::string(61, 'B')));
    dechain_oms(l.root);
}

TEST_F(GetFiTest, ShortHeaderIsNotShownFromStaleBytes) {
    // Stale bytes of an earlier header in the buffer must not reach the screen.
    std::memset(mem_obj_data(object_buffer), 'S', 200);
    // Only 42 of the 124 header bytes exist; showing the header anyway would print the S bytes
    // placed in the buffer above.
    pc.write_file("S.TAV", "11" + std::string(40, 'x'));
    Load l = load("S.TAV", "");
    EXPECT_FALSE(pc.screen_has("File Info=>"));
    EXPECT_FALSE(pc.screen_has("SSSS"));
    EXPECT_EQ(l.results.back(), -3);
    dechain_oms(l.root);
}

TEST_F(GetFiTest, PositiveModeReadsTheFirstObjectAndCloses) {
    pc.write_file("P.TAV", tav_object(80, 7, 100, "A") + tav_object(80, 8, 90, "B") + zeros(8));
    // The positive size selects the single read, in contrast to the negative default of load.
    Load l = load("P.TAV", "", object_buffer_size);
    EXPECT_EQ(l.results, (std::vector<int>{100}));
    EXPECT_FALSE(l.open_after);
    EXPECT_TRUE(pc.screen_has("FIRST OBJECT in file has been read!"));
    EXPECT_EQ(object_buffer->dir.id, 7);
    // The buffer's own link must point at its own entry, so the buffer can be used as a one-object
    // list, as the put_fi test at the end does.
    EXPECT_EQ(object_buffer->link.data, &object_buffer->dir);
    dechain_oms(l.root);
}

TEST_F(GetFiTest, DamageBelowFourClosesTheFile) {
    pc.write_file("D.TAV", record(80, 7, 3, 0, "A") + "abc" + zeros(8));
    Load l = load("D.TAV", "");
    EXPECT_EQ(l.results, (std::vector<int>{-3}));
    // The table test checks for a closed file only after close_request; this one shows that the
    // failing read closed it.
    EXPECT_FALSE(l.open_after);
    dechain_oms(l.root);
}

TEST_F(GetFiTest, CloseRequestOnlyCloses) {
    char name[file_name_size] = "KEEP";
    object_buffer->dir.type = 66;
    // Called outside pc.run with no keys queued: the request must return 0 without a dialog and
    // leave both name and buffer alone.
    EXPECT_EQ(get_fi(level, object_buffer, close_request, name, param_table), 0);
    EXPECT_STREQ(name, "KEEP");
    EXPECT_EQ(object_buffer->dir.type, 66);
}

TEST_F(GetFiTest, EscInTheDialogChoosesNothing) {
    // Goes around load, which would type a file name first. Esc gives -1, distinct from the -2 of
    // a file that was chosen but could not be opened or was refused.
    pc.key(27);
    char name[file_name_size] = "KEEP";
    int16_t r = 0;
    pc.run([&] { r = get_fi(level, object_buffer, -object_buffer_size, name, param_table); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(object_file_state.open, 0);
}

TEST_F(GetFiTest, CriticalErrorAtTheOpen) {
    install_handler();
    // The file exists and is well formed, so the -2 can come only from the injected error.
    pc.write_file("E.TAV", tav_object(80, 7, 30, "X") + zeros(8));
    pc::inject_file_error("E.TAV", EIO, 1);
    Load l = load("E.TAV", "");
    EXPECT_EQ(l.results, (std::vector<int>{-2}));
    EXPECT_TRUE(pc.screen_has("Disk error, drive C"));
    EXPECT_FALSE(l.open_after);
    expect_kept(l);
    dechain_oms(l.root);
}

TEST(ObjFileFormat, OneRuleForReaderAndWriter) {
    // The extension is matched without regard to case, in full, and only at the end of the path: a
    // directory called A.KOF does not count, and neither does TAVX or a name without a dot.
    struct {
        const char* name;
        ObjFormat format;
    } cases[] = {
        {"C:\\X.TAV", fmt_tav},     {"C:\\X.MOM", fmt_mom},        {"C:\\X.KOF", fmt_kof},
        {"c:\\x.kof", fmt_kof},     {"C:\\A.KOF\\B.MOM", fmt_mom}, {"C:\\A.MOM\\B.TAV", fmt_tav},
        {"C:\\A.TAV\\B", fmt_none}, {"C:\\B.TXT", fmt_none},       {"C:\\TAV", fmt_none},
        {"X.TAVX", fmt_none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(obj_file_format(c.name), c.format) << c.name;
}

TEST(ObjectHeader, LittleEndianFieldByField) {
    obj_dir e{};
    e.type = 91;
    e.id = 0x0102;
    e.size = 0x00030405;
    e.zone = uint32_t(ram_marker);
    std::strcpy(e.name, "SONG");
    e.mark = '-';
    uint8_t rec[object_header_size];
    // The fill value exposes any of the 32 bytes that put_object_header fails to write, including
    // the unused ones.
    std::memset(rec, 0xEE, sizeof rec);
    put_object_header(rec, &e);
    // Type and id take two bytes each, size and zone four, all low byte first, so id 0x0102
    // appears as 02 01. Then come 16 name bytes, a terminator, the mark and two zeros. The
    // explicit lengths keep the embedded zeros.
    std::string want = std::string("\x5b\x00\x02\x01\x05\x04\x03\x00MARP", 12) + "SONG" +
                       zeros(12) + std::string("\0-\0\0", 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), sizeof rec), want);
    obj_dir back{};
    get_object_header(rec, &back);
    EXPECT_EQ(back.type, 91);
    EXPECT_EQ(back.id, 0x0102);
    EXPECT_EQ(back.size, 0x00030405);
    EXPECT_EQ(back.zone, uint32_t(ram_marker));
    EXPECT_STREQ(back.name, "SONG");
    EXPECT_EQ(back.mark, '-');
}

// ---- put_fi

class PutFiTest : public GetFiTest {
  protected:
    // Types the name and answers, runs put_fi on the source and returns its result. The source
    // list still belongs to the caller.
    int16_t put(const std::string& name, const std::string& answers, chain_link* source,
                int16_t count = -1) {
        type_name(name);
        pc.keys(answers);
        // A value no test expects, so a run that never reaches put_fi's return cannot pass as
        // success.
        int16_t r = 99;
        pc.run([&] { r = put_fi(level, source, count, file_name, param_table); });
        return r;
    }
    // Persists across calls in one test; put_fi should change it only when the file was written.
    char file_name[file_name_size] = "NO FILE OPEN.tav";
};

TEST_F(PutFiTest, MomOfThreeObjects) {
    chain_link* root = list_of({100, 200, 300});
    ASSERT_EQ(put("TEST.MOM", "", root), 0);
    EXPECT_STREQ(file_name, "C:\\TEST.MOM");
    EXPECT_TRUE(pc.screen_has("FILE WRITTEN !"));
    std::string f = pc.read_file("TEST.MOM");
    // 36 header bytes, 600 bytes of images and 4 closing zeros.
    ASSERT_EQ(f.size(), 640u);
    EXPECT_EQ(f.substr(0, 4), "SROM");
    EXPECT_EQ(f.substr(4, 28), zeros(28));
    EXPECT_EQ(f.substr(32, 4), "\xff\xff\xfd\xa4");
    EXPECT_EQ(f.substr(36, 100), image(80, 1, 100, "OBJ1", 16));
    // The third image starts at 36 + 100 + 200 = 336.
    EXPECT_EQ(f.substr(336, 300), image(80, 3, 300, "OBJ3", 16));
    EXPECT_EQ(f.substr(636), zeros(4));
    dechain_oms(root);
}

TEST_F(PutFiTest, KofHeaderBytes) {
    chain_link* root = list_of({100, 60});
    ASSERT_EQ(put("TEST.KOF", "", root), 0);
    std::string f = pc.read_file("TEST.KOF");
    ASSERT_EQ(f.size(), 512u + 160u); // nothing behind the last object
    EXPECT_EQ(f.substr(0, 30), "From Tavro - Tessaly Midiware ");
    EXPECT_EQ(f[30], '\0');
    EXPECT_EQ(f[31], '\x1a');
    EXPECT_EQ(f.substr(32, 480), zeros(480));
    EXPECT_EQ(f.substr(512, 100), image(80, 1, 100, "OBJ1", 16));
    dechain_oms(root);
}

TEST_F(PutFiTest, TavWithInformationHeader) {
    chain_link* root = list_of({100, 50});
    // Sets the selection bit on the first entry to check that writing does not alter the list in
    // memory.
    entry_of(root)->mark = uint8_t('#' | mark_selected);
    ASSERT_EQ(put("TEST.TAV", "line one\rline two\r", root), 0);
    std::string f = pc.read_file("TEST.TAV");
    // The header, a 32-byte record before each image, and the eight zeros that end a .TAV file.
    ASSERT_EQ(f.size(), 124u + 32 + 100 + 32 + 50 + 8);
    EXPECT_EQ(f.substr(0, 124), info_header("line one", "line two"));
    EXPECT_EQ(f.substr(124, 32), record(80, 1, 100, uint32_t(ram_marker), "OBJ1"));
    EXPECT_EQ(f.substr(156, 100), image(80, 1, 100, "OBJ1", 16));
    EXPECT_EQ(f.substr(f.size() - 8), zeros(8));
    // The memory entry keeps its own mark.
    EXPECT_EQ(entry_of(root)->mark, uint8_t('#' | mark_selected));
    dechain_oms(root);
}

TEST_F(PutFiTest, TavWithoutHeaderReadsBackWithoutAQuestion) {
    // With this parameter at zero put_fi asks for no information lines and writes no header, so
    // the answers stay empty.
    param_table[par_obj_info].value = 0;
    chain_link* root = list_of({100, 50});
    ASSERT_EQ(put("TEST.TAV", "", root), 0);
    // The written list is released before loading, so the results below can come only from the
    // file.
    dechain_oms(root);
    ASSERT_EQ(pc.read_file("TEST.TAV").size(), 32u + 100 + 32 + 50 + 8);
    Load l = load("TEST.TAV", "");
    EXPECT_EQ(l.results, (std::vector<int>{100, 50, 0}));
    EXPECT_FALSE(pc.screen_has("No File Info Header"));
    EXPECT_EQ(entries(l.root)[1]->mark, '-');
    dechain_oms(l.root);
}

// Every format reads back what it wrote, in its own format.
TEST_F(PutFiTest, RoundTripInEachFormat) {
    const char* names[] = {"R.TAV", "R.MOM", "R.KOF"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        chain_link* root = list_of({100, 200, 31});
        bool tav = obj_file_format(name) == fmt_tav;
        // Only .TAV asks for the two information lines; keys queued for another format would be
        // left for the load that follows.
        ASSERT_EQ(put(name, tav ? "one\rtwo\r" : "", root), 0);
        Load l = load(name, "Y");
        EXPECT_EQ(l.results, (std::vector<int>{100, 200, 31, 0})) << pc.screen();
        auto want = entries(root), got = entries(l.root);
        ASSERT_EQ(got.size(), 4u);
        // got is one entry longer because of the object held before the load. Mark and zone are
        // not compared, as .MOM and .KOF do not store them.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i + 1]->type, want[i]->type);
            EXPECT_EQ(got[i + 1]->id, want[i]->id);
            EXPECT_STREQ(got[i + 1]->name, want[i]->name);
            EXPECT_EQ(std::memcmp(got[i + 1]->data, want[i]->data, size_t(want[i]->size)), 0);
        }
        dechain_oms(root);
        dechain_oms(l.root);
    }
}

TEST_F(PutFiTest, WriteFailureLeavesTheExistingFile) {
    pc.write_file("OLD.TAV", "old contents");
    chain_link* root = list_of({100, 200});
    pc::inject_file_error("OLD.TAV", ENOSPC, 1);
    // Y agrees to the overwrite, then the two information lines follow. The old contents must
    // survive, so the existing file may not be emptied before the new one is completely written.
    EXPECT_EQ(put("OLD.TAV", "Yline one\rline two\r", root), -3);
    EXPECT_TRUE(pc.screen_has("Flush status"));
    EXPECT_EQ(pc.read_file("OLD.TAV"), "old contents");
    EXPECT_STREQ(file_name, "NO FILE OPEN.tav");
    EXPECT_FALSE(pc.screen_has("FILE WRITTEN"));
    dechain_oms(root);
}

TEST_F(PutFiTest, ShortObjectWriteIsReported) {
    param_table[par_obj_info].value = 0;
    chain_link* root = list_of({100, 200});
    pc::inject_file_error("NEW.TAV", ENOSPC, 1);
    // A new name, so nothing is asked. After the failure no partial file may remain under that
    // name.
    EXPECT_EQ(put("NEW.TAV", "", root), -3);
    EXPECT_TRUE(pc.screen_has("ERROR -fwrite() wrote wrong length data"));
    EXPECT_FALSE(pc.file_exists("NEW.TAV"));
    dechain_oms(root);
}

TEST_F(PutFiTest, OverwriteDeclined) {
    pc.write_file("OLD.MOM", "old");
    chain_link* root = list_of({10});
    // A lower-case n counts as a refusal and gives -2, before the old file is touched.
    EXPECT_EQ(put("OLD.MOM", "n", root), -2);
    EXPECT_TRUE(pc.screen_has("File: C:\\OLD.MOM Exists!"));
    EXPECT_TRUE(pc.screen_has("No Action"));
    EXPECT_EQ(pc.read_file("OLD.MOM"), "old");
    dechain_oms(root);
}

TEST_F(PutFiTest, OnlyTheThreeExtensions) {
    chain_link* root = list_of({10});
    // The extension is refused without any further question and before a file is created.
    EXPECT_EQ(put("TEST.TXT", "", root), -2);
    EXPECT_TRUE(pc.screen_has("Sorry, Only .TAV, .MOM, or .KOF extensions allowed!"));
    EXPECT_FALSE(pc.file_exists("TEST.TXT"));
    dechain_oms(root);
}

TEST_F(PutFiTest, ObjectBufferWritesItsOneObject) {
    // The source is the object buffer itself rather than a list, so there is nothing to release at
    // the end.
    fill_buffer(80, 5, 120, "BUF");
    pc.write_file("ONE.KOF", "old");
    // The count plays no part in what is written.
    ASSERT_EQ(put("ONE.KOF", "Y", &object_buffer->link, 7), 0);
    EXPECT_TRUE(pc.screen_has("Caution, Writes ONLY ONE OBJECT TO FILE!"));
    std::string f = pc.read_file("ONE.KOF");
    // The header and one 120-byte image, although the count passed was 7.
    ASSERT_EQ(f.size(), 512u + 120u);
    EXPECT_EQ(f.substr(512), image(80, 5, 120, "BUF", 16));
}

} // namespace
