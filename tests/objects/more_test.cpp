// MORE on both lists, and the image rewrite of a rename or renumber. The
// device list runs against the fake instrument; what needs the instrument's
// own answers (another zone's object after a delete) runs in the scenarios.
#include <cerrno>
#include <cstring>
#include <regex>

#include "objects/copy.h"
#include "objects/fake_device.h"
#include "objects/lists.h"
#include "objects/more.h"
#include "shell/slots.h"
#include "pc/files.h"
#include "pc/memory.h"
#include "shell/params.h"

using namespace objtest;

namespace {

// ---- change_id_name

class ChangeIdName : public ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        b = alloc_obj_buffer(more_buffer_size);
        ASSERT_NE(b, nullptr);
        // An all-zero row ends the type search, so the unused rows are cleared first. A row holds
        // the enabling value, the type and the offset of the name: 1, 80, 16 puts the name of a
        // type 80 object at byte 16.
        for (int i = 0; i < type_row_count; ++i)
            rows[i] = {0, 0, 0, ""};
        rows[0] = {1, 71, 10, ""};
        rows[1] = {1, 80, 16, ""};
        rows[2] = {2, 77, 12, ""}; // enabled only by exactly 1
        rows[3] = {1, 75, 200, ""};
    }
    void TearDown() override {
        free_obj_buffer(b);
        ListTest::TearDown();
    }
    void put(const std::string& d) {
        init_obj_buffer(b);
        std::memcpy(mem_obj_data(b), d.data(), d.size());
        b->dir.size = int32_t(d.size());
    }
    std::string got(size_t n) const { return std::string(reinterpret_cast<char*>(b->dir.data), n); }

    mem_obj* b = nullptr;
    param_rec rows[type_row_count];
};

// A program list: name "ABC" at 10 and, at 8, the offset of what follows it.
std::string plist(const std::string& name) {
    // The offset is stored high byte first, as 0 and 14. It is right for ABC, whose field of 4
    // bytes runs from 10 to 13. For other names it stays 14, and the tests check how far it moves.
    std::string d = image(71, 3, 30, name, 10);
    d[8] = 0;
    d[9] = 14;
    return d;
}

TEST_F(ChangeIdName, ProgramListNameFieldGrowsAndItsOffsetFollows) {
    std::string before = plist("ABC");
    put(before);
    // ABC and its zero take 4 bytes, ABCDE needs 6, so 30 becomes 32. Three things in the image
    // have to follow: the id in byte 1, the length in bytes 2 and 3, here 0x0020, and the offset
    // in bytes 8 and 9.
    EXPECT_EQ(change_id_name(b, 9, "ABCDE", 30, rows, 5), 32);
    std::string after = got(32);
    EXPECT_EQ(uint8_t(after[1]), 9);
    EXPECT_EQ(after.substr(2, 2), std::string("\0\x20", 2));
    EXPECT_EQ(after.substr(8, 2), std::string("\0\x10", 2)); // 14 + 2
    EXPECT_EQ(after.substr(10, 6), std::string("ABCDE\0", 6));
    EXPECT_EQ(after.substr(16), before.substr(14)); // the rest moved by 2
}

TEST_F(ChangeIdName, FieldSizes) {
    const struct {
        const char* old_name;
        const char* new_name;
        int16_t size;
    } cases[] = {
        {"ABCDE", "AB", 28}, // 6 bytes to 4
        {"ABC", "XYZ", 30},  // the same field
        {"ABC", "", 28},     // an empty name keeps its terminator and pad byte
        {"AB", "ABCDEFGHIJKLMNOP", 44},
    };
    // A name field is the characters plus a zero, rounded up to an even count: AB takes 4 bytes,
    // sixteen characters take 18. The last row therefore grows by 14, from 30 to 44, and its
    // offset moves from 14 to 28.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.new_name);
        std::string d = plist(c.old_name);
        put(d);
        EXPECT_EQ(change_id_name(b, 3, c.new_name, 30, rows, 5), c.size);
        EXPECT_STREQ(reinterpret_cast<char*>(b->dir.data) + 10, c.new_name);
        EXPECT_EQ(uint8_t(b->dir.data[9]), 14 + c.size - 30);
    }
}

TEST_F(ChangeIdName, WithoutAUsableNameOffsetOnlyIdAndLengthChange) {
    const struct {
        const char* what;
        std::string image;
    } cases[] = {
        {"row enabled by 2", image(77, 1, 30, "NAME", 12)},
        {"type without a row", image(90, 1, 30, "NAME", 12)},
        {"offset beyond the object", image(75, 1, 30, "NAME", 12)},
        {"name without its terminator", image(80, 1, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.image);
        // The negative result tells the caller that the id was written but the name was not; its
        // magnitude is still the object's length.
        EXPECT_EQ(change_id_name(b, 7, "OTHER", 30, rows, 5), -30);
        std::string want = c.image;
        // The image already holds the length 30, so byte 1 is the sole difference to expect.
        want[1] = 7;
        EXPECT_EQ(got(30), want);
    }
}

TEST_F(ChangeIdName, MasterTable) {
    std::string mt = image(66, 16, 40);
    put(mt);
    // The last argument is the instrument's id, or -1 for the memory list. The master table is
    // refused with -1 for an instrument and passed with its length for the memory list. The image
    // must not change in either case, not even its id.
    EXPECT_EQ(change_id_name(b, 3, "X", 40, rows, 0), -1);
    EXPECT_EQ(change_id_name(b, 3, "X", 40, rows, -1), 40);
    EXPECT_EQ(got(40), mt);
}

TEST_F(ChangeIdName, ARenameMustStillFitTheObjectBuffer) {
    // "A" takes 2 bytes, 16 characters 18: 31937 + 16 is 31953, the largest
    // object that fits. A name that does not grow the object (a renumber
    // keeps its own) is never refused.
    const struct {
        int size;
        const char* name;
        int16_t result;
    } cases[] = {{31937, "ABCDEFGHIJKLMNOP", 31953},
                 {31938, "ABCDEFGHIJKLMNOP", -3},
                 {31960, "A", 31960},
                 {31960, "", 31960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string d = image(80, 1, c.size, "A", 16);
        // 31960 is above the limit of 31953 and still accepted in the last two rows: A and the
        // empty name both take 2 bytes, so the field does not grow.
        put(d);
        EXPECT_EQ(change_id_name(b, 1, c.name, int16_t(c.size), rows, -1), c.result);
        // A refusal has to be decided before the first byte of the image is changed.
        if (c.result < 0) {
            EXPECT_EQ(got(size_t(c.size)), d);
        }
    }
}

TEST_F(ChangeIdName, TypeRowsWithoutAnEndRunAway) {
    // Filling the whole table with type 90 leaves no zero row, so the search for 80 must stop at
    // the table's size and report -2 instead of reading on.
    for (auto& r : rows)
        r = {1, 90, 5, ""};
    put(image(80, 1, 30, "NAME", 16));
    EXPECT_EQ(change_id_name(b, 1, "X", 30, rows, -1), -2);
    EXPECT_TRUE(pc.screen_has("Runaway type srch"));
}

// ---- MORE

class MoreTest : public ListTest {
  protected:
    // The id tells mod_menu which list it works on: -1 for the memory list, an instrument's id
    // otherwise.
    int16_t memory_id = -1, device_id = 5;
    chain_link* mem = nullptr;
    chain_link* dev = nullptr;

    // Frees what a test leaves behind. A test that frees a list in a loop must set its pointer to
    // null, or the list would be freed twice.
    void TearDown() override {
        if (mem) dechain_oms(mem);
        free_dev_list(dev);
        ListTest::TearDown();
    }
    void add(int type, int id, int len, const char* name) {
        fill_buffer(type, id, len, name);
        int16_t err = 0;
        mem = add_mem_obj(mem, object_buffer, mem ? 1 : 0, &err);
    }
    // The memory list 80/1 OBJ1, 80/2 OBJ2, 80/3 OBJ3, then 80/1 LATER.
    void four() {
        mem = list_of({40, 50, 60});
        add(80, 1, 70, "LATER");
    }
    int16_t more_memory(const std::string& keys) {
        pc.keys(keys);
        int16_t r = 0;
        // The list goes in by address, as a delete or a rename can change the root.
        run([&] { r = mod_menu(&mem, &memory_id, 69, param_table, info, ram_marker, nullptr); });
        return r;
    }
    // rescue: the memory list lent for a renumbered object the instrument would not take.
    int16_t more_device(const std::string& keys, int32_t Ramzone = ram_marker,
                        chain_link** rescue = nullptr) {
        pc.keys(keys);
        int16_t r = 0;
        run([&] { r = mod_menu(&dev, &device_id, 69, param_table, info, Ramzone, rescue); });
        return r;
    }
    // The instrument hands out this image and answers writes with put_result.
    void serve(const std::string& img, int16_t put_result) {
        // Replaces the whole FakeDevice, so the counters start over. A del_result has to be set
        // after this call, not before it.
        fake_device = FakeDevice{};
        fake_device.get_result = 1;
        fake_device.get_image = img;
        fake_device.put_result = put_result;
    }
    const obj_dir* last(chain_link* root) const {
        // The list must not be empty: the first node is read without a check.
        chain_link* l = root;
        while (l->next)
            l = l->next;
        return entry_of(l);
    }
};

TEST_F(MoreTest, EachListHasItsOwnLastOption) {
    mem = list_of({40});
    EXPECT_EQ(more_memory("\r"), 0);
    EXPECT_TRUE(shown("[C] =  CLOSE (DELETE ALL MEM OBJECTS) !"));
    EXPECT_TRUE(shown("OPTION [Enter/N/I/D/B/P/C] ? "));
    dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
    EXPECT_EQ(more_device("\r"), 0);
    EXPECT_TRUE(shown("[R] =  CREATE a RAM copy of a ROM object"));
    EXPECT_TRUE(shown("OPTION [Enter/N/I/D/B/P/R] ? "));
}

TEST_F(MoreTest, EnterShowsTheFirstSelectedOrSaysNoneIs) {
    four();
    EXPECT_EQ(more_memory("\r"), 0);
    EXPECT_TRUE(shown("No Objects Selected!"));
    select_at(mem, {1});
    // With one entry marked, the same Enter now shows its line instead of the message. Viewing
    // changes neither the order nor the selection.
    EXPECT_EQ(more_memory("\r"), 0);
    EXPECT_TRUE(shown(" TYPE  ID  SIZE NAME"));
    EXPECT_TRUE(shown("Pr[80]   2   50 OBJ2"));
    EXPECT_EQ(ids(mem), "80/1 80/2+ 80/3 80/1");
}

TEST_F(MoreTest, LineFeedLeavesAtOnce) {
    four();
    select_at(mem, {1});
    // Queued directly, as the empty string passed below adds no keys. Enter would have printed the
    // heading first.
    pc.key(10);
    EXPECT_EQ(more_memory(""), 0);
    EXPECT_FALSE(shown(" TYPE  ID  SIZE NAME"));
}

TEST_F(MoreTest, MemoryChangesActOnTheSelectedEntryItself) {
    // The selected entry shares type and id with the first one.
    const struct {
        const char* keys;
        const char* left;
        const char* last_name;
    } cases[] = {
        {"DY", "80/1 80/2 80/3", "OBJ3"},
        {"BY", "80/1 80/2 80/3", "OBJ3"},
        {"NRENAMED\rY", "80/1 80/2 80/3 80/1+", "RENAMED"},
        {"I9\rY", "80/1 80/2 80/3 80/9+", "LATER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        four();
        // Position 3 is LATER, which is 80/1 like the head. A change that looked its target up by
        // type and id would hit OBJ1, so the checks below pin the head's name and size.
        select_at(mem, {3});
        EXPECT_EQ(more_memory(c.keys), 0);
        EXPECT_EQ(ids(mem), c.left);
        EXPECT_STREQ(entry_of(mem)->name, "OBJ1");
        EXPECT_EQ(entry_of(mem)->size, 40);
        EXPECT_STREQ(last(mem)->name, c.last_name);
        dechain_oms(mem);
        mem = nullptr;
    }
}

TEST_F(MoreTest, RenameRewritesTheImageAndKeepsTheSelection) {
    four();
    select_at(mem, {1});
    EXPECT_EQ(more_memory("NLONGER NAME\rY"), 0);
    EXPECT_TRUE(shown("New Name    =   LONGER NAME CHANGE ? [N/Y]"));
    // The renamed object goes to the end and the old one is removed, so it moves from second to
    // last place with its selection carried over.
    EXPECT_EQ(ids(mem), "80/1 80/3 80/1 80/2+");
    const obj_dir* e = last(mem);
    // "OBJ2" took 6 bytes at 16, "LONGER NAME" takes 12.
    EXPECT_EQ(e->size, 56);
    // The low byte of the length inside the image, which must agree with the entry's size.
    EXPECT_EQ(e->data[3], 56);
    EXPECT_STREQ(reinterpret_cast<const char*>(e->data) + 16, "LONGER NAME");
    // What followed the name must survive the move. It began at 22, after 16 + 6, now begins at
    // 28, after 16 + 12, and is 28 bytes long in both images.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->data) + 28, 28),
              image(80, 2, 50).substr(22));
}

TEST_F(MoreTest, RenumberRefusals) {
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"Iab\r", "ERROR, Non Numeric or Out of Range!"},
        {"I256\r", "ERROR, Non Numeric or Out of Range!"},
        {"I3\r", "Already Exists, Nothhing Done!"},
        {"I\r", "No Entry, Nothing Done"},
        {"I\x1b", "No Entry, Nothing Done"},
        {"N\x1b", "No Entry, Nothing Done"},
        {"DN", "Nothing Done!"},
        {"BN", "Nothing Done!!"},
        {"CN", "Nothing Done!!"},
    };
    // Each row ends with the result 0 and no change, whether the entry, the range, the duplicate
    // check or the confirmation stops it. 3 is refused because 80/3 exists, 256 because it is out
    // of range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        four();
        select_at(mem, {1});
        EXPECT_EQ(more_memory(c.keys), 0);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(ids(mem), "80/1 80/2+ 80/3 80/1");
        EXPECT_EQ(pc.keys_left(), 0);
        dechain_oms(mem);
        mem = nullptr;
    }
}

TEST_F(MoreTest, ConfirmationOtherThanYChangesNothing) {
    four();
    select_at(mem, {1});
    // The prompt shows the new id, yet N leaves the list as it was, including the order, which a
    // finished renumber would change.
    EXPECT_EQ(more_memory("I7\rN"), 0);
    EXPECT_TRUE(shown("ID  =    7 CHANGE ? [N/Y]"));
    EXPECT_EQ(ids(mem), "80/1 80/2+ 80/3 80/1");
}

TEST_F(MoreTest, TypeWithoutNameOffset) {
    add(68, 4, 30, "SHAPE");
    select_at(mem, {0});
    // Y is given and the name still does not change: type 68 has no name offset, so there is no
    // place in the image to write it to.
    EXPECT_EQ(more_memory("NNEW\rY"), 0);
    EXPECT_TRUE(shown("No Name Change!"));
    EXPECT_TRUE(shown("No offset in setup file"));
    EXPECT_STREQ(entry_of(mem)->name, "SHAPE");
    // Renumbering it works.
    EXPECT_EQ(more_memory("I5\rY"), 0);
    EXPECT_EQ(ids(mem), "68/5+");
    // The id has a fixed place in byte 1, so renumbering does not depend on a name offset.
    EXPECT_EQ(entry_of(mem)->data[1], 5);
}

TEST_F(MoreTest, MemoryMasterTableChangesOnlyItsEntry) {
    add(66, 16, 40, "");
    // Taken as a copy, because the rename may replace the entry that the bytes belong to.
    std::string before(reinterpret_cast<const char*>(entry_of(mem)->data), 40);
    select_at(mem, {0});
    EXPECT_EQ(more_memory("NMY TABLE\rY"), 0);
    EXPECT_STREQ(entry_of(mem)->name, "MY TABLE");
    // The entry gets the name and the image keeps its 40 bytes, in line with change_id_name, which
    // passes a master table through unchanged when the id is -1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry_of(mem)->data), 40), before);
}

TEST_F(MoreTest, RenameWithoutRoomForTheCopyKeepsTheOld) {
    four();
    select_at(mem, {1});
    // Room for the rename's buffer, none for the renamed copy.
    pc::set_near_budget(64000);
    uint32_t used = 64000 - pc::near_free_space();
    // Leaves 64 bytes beside the rename's buffer. The renamed object has 46 bytes of data, 50 less
    // the 4 that X saves over OBJ2, and its directory entry comes on top, which is more than that.
    pc::set_near_budget(used + obj_buffer_bytes(more_buffer_size) + 64);
    // The copy has to be made before the old entry is removed; in the other order this failure
    // would lose the object.
    EXPECT_EQ(more_memory("NX\rY"), -1);
    pc::set_near_budget(64000);
    EXPECT_TRUE(shown("Error- Object Not Saved"));
    EXPECT_FALSE(shown("LOST IT!"));
    EXPECT_EQ(ids(mem), "80/1 80/2+ 80/3 80/1");
    EXPECT_STREQ(entry_of(mem->next)->name, "OBJ2");
}

TEST_F(MoreTest, NoRoomForTheBuffer) {
    four();
    select_at(mem, {1});
    pc::set_near_budget(0);
    // Without the buffer nothing is started, so the result is 0, unlike the -1 of a change that
    // failed on the way.
    EXPECT_EQ(more_memory("NX\rY"), 0);
    pc::set_near_budget(64000);
    EXPECT_TRUE(shown("Not Enough Mem "));
    EXPECT_EQ(ids(mem), "80/1 80/2+ 80/3 80/1");
}

TEST_F(MoreTest, DeleteAll) {
    four();
    EXPECT_EQ(more_memory("CY"), 0);
    EXPECT_TRUE(shown("DELETE ALL!! [N/Y] ? "));
    EXPECT_TRUE(shown("ALL Deleted!!"));
    // The root must be set to null through the address passed in, or TearDown would free the list
    // again.
    EXPECT_EQ(mem, nullptr);
}

TEST_F(MoreTest, BlockDeleteTakesEverySelectedEntry) {
    four();
    // Covers the head and two neighbours up to the tail, so the walk must carry on correctly after
    // removing the node it stands on.
    select_at(mem, {0, 2, 3});
    EXPECT_EQ(more_memory("BY"), 0);
    EXPECT_TRUE(shown("DELETE ALL SELECTED OBJECTS [N/Y] ?"));
    EXPECT_EQ(ids(mem), "80/2");
}

TEST_F(MoreTest, PrintedListToAFile) {
    four();
    select_at(mem, {1});
    // Selected as well as marked: the printed line shows # alone, so the selection has to be left
    // out of the mark column.
    entry_of(mem->next)->mark = mark_mom | mark_selected;
    EXPECT_EQ(more_memory("PFLIST.TXT\r"), 0);
    std::string text = pc.read_file("LIST.TXT");
    // The date and time change from run to run, so the title is matched by a pattern and the entry
    // lines after it exactly.
    std::regex title("\r\nMemory Object List  \\(Tavro, Tessaly Midiware\\) "
                     "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} "
                     "[0-9]{4}\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, title)) << text;
    EXPECT_EQ(m.position(0), 0);
    EXPECT_EQ(text.substr(size_t(m.length(0))), "   Pr Ty 80 Id   1 Sz   40   OBJ1\r\n"
                                                " # Pr Ty 80 Id   2 Sz   50   OBJ2\r\n"
                                                "   Pr Ty 80 Id   3 Sz   60   OBJ3\r\n"
                                                "   Pr Ty 80 Id   1 Sz   70   LATER\r\n");
    // The device list's title.
    dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
    EXPECT_EQ(more_device("PFDEV.TXT\r"), 0);
    EXPECT_EQ(pc.read_file("DEV.TXT").find("\r\nOrmeland Object List (Tavro, Tessaly Midiware) "),
              0u);
    EXPECT_NE(pc.read_file("DEV.TXT").find(" * Pr Ty 80 Id   1 Sz  120   A\r\n"),
              std::string::npos);
}

TEST_F(MoreTest, PrintedListFailures) {
    const struct {
        const char* what;
        const char* keys;
        const char* file;
        int err;
        const char* message;
        const char* then;
    } cases[] = {
        {"Esc", "P\x1b", "", 0, "", "Nothing Done!"},
        {"empty name", "PF\r", "", 0, "", "Nothing Done!"},
        {"no overwrite", "PFOLD.TXT\rN", "", 0, "File Exists!", "Nothing Done!"},
        {"open fails", "PFRO.TXT\r", "RO.TXT", EROFS, "Open Error - Check RO.TXT!",
         "Nothing Done!"},
        {"disk full", "PFFULL.TXT\r", "FULL.TXT", ENOSPC, "Output Error - Check FULL.TXT!",
         "Action Aborted!"},
    };
    pc.write_file("OLD.TXT", "old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        four();
        // Applies to the two rows that name an error; the others are stopped by their keys.
        if (c.err) pc::inject_file_error(c.file, c.err, 50);
        EXPECT_EQ(more_memory(c.keys), 0);
        // Taken back before the files are read below, and so that the next row starts without it.
        pc::inject_file_error(nullptr, 0, -1);
        // An empty message is found in any recorded screen, so in the first two rows just the
        // closing text is really tested.
        EXPECT_TRUE(shown(c.message));
        EXPECT_TRUE(shown(c.then));
        EXPECT_EQ(pc.read_file("OLD.TXT"), "old");
        // A full disk shows up after the file has been opened, so the partial file has to be
        // removed again.
        if (c.err == ENOSPC) {
            EXPECT_FALSE(pc.file_exists(c.file)) << "the failed print left it";
        }
        dechain_oms(mem);
        mem = nullptr;
    }
}

// ---- MORE on the device list

TEST_F(MoreTest, DeviceMasterTableIsNeverChanged) {
    // Delete, rename and renumber, each confirmed with Y. In the memory list a rename of the same
    // table is allowed.
    const char* keys[] = {"DY", "NX\rY", "I3\rY"};
    for (const char* k : keys) {
        SCOPED_TRACE(k);
        fake_device = FakeDevice{};
        fake_device.get_result = 1;
        fake_device.get_image = image(66, 16, 193);
        dev = dev_list({{66, 16, 193, uint32_t(ram_marker), "Master Table"}});
        select_at(dev, {0});
        EXPECT_EQ(more_device(k), 0);
        EXPECT_TRUE(shown("Change Not Allowed!"));
        // Neither count can be negative, so a sum of 0 means that there was no delete and no
        // write.
        EXPECT_EQ(fake_device.dels + fake_device.puts, 0);
        EXPECT_EQ(ids(dev), "66/16+");
        free_dev_list(dev);
        dev = nullptr;
    }
}

TEST_F(MoreTest, DeviceBlockDeletePassesOverTheMasterTable) {
    dev = dev_list({{66, 16, 193, uint32_t(ram_marker), "Master Table"},
                    {80, 1, 120, uint32_t(ram_marker), "A"},
                    {80, 2, 120, uint32_t(ram_marker), "B"},
                    {80, 3, 120, uint32_t(ram_marker), "C"}});
    select_at(dev, {0, 1, 2});
    // Three entries are selected but two deletes are sent: the table is skipped, keeps its
    // selection and does not stop the entries behind it.
    EXPECT_EQ(more_device("BY"), 0);
    EXPECT_EQ(ids(dev), "66/16+ 80/3");
    EXPECT_EQ(fake_device.dels, 2);
}

TEST_F(MoreTest, DeviceBlockDeleteStopsAtARefusal) {
    const struct {
        int16_t del_result;
        int16_t result;
        bool message;
    } cases[] = {{-75, -1, true}, {-1, 0, false}};
    // Both results end the block at the first entry, so dels is 1 and the second entry is not
    // tried. -75 counts as an error, with a message and -1; a delete result of -1 ends without
    // that message and gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.del_result);
        fake_device = FakeDevice{};
        fake_device.del_result = c.del_result;
        dev = dev_list(
            {{80, 1, 120, uint32_t(ram_marker), "A"}, {80, 2, 120, uint32_t(ram_marker), "B"}});
        select_at(dev, {0, 1});
        EXPECT_EQ(more_device("BY"), c.result);
        EXPECT_EQ(shown("Delete Main Obj stopped"), c.message);
        EXPECT_EQ(ids(dev), "80/1+ 80/2+");
        EXPECT_EQ(fake_device.dels, 1);
        free_dev_list(dev);
        dev = nullptr;
    }
}

TEST_F(MoreTest, DeviceRenumberDeletesThenWritesUnderTheNewId) {
    fake_device.get_result = 1;
    fake_device.get_image = image(80, 1, 120, "A", 16);
    dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}, {80, 2, 50, rom, "B"}});
    select_at(dev, {0});
    EXPECT_EQ(more_device("I7\rY"), 0);
    EXPECT_EQ(fake_device.del_id, 1);
    EXPECT_EQ(fake_device.put_id, 7);
    // The new id must be in the image too, in byte 1, and not merely in the argument of the write.
    EXPECT_EQ(uint8_t(fake_device.put_data[1]), 7);
    EXPECT_EQ(ids(dev), "80/7+ 80/2"); // in place, its zone and mark kept
    EXPECT_EQ(entry_of(dev)->mark, mark_ram | mark_selected);
}

// The instrument holds no object 0: the renumber stops before the delete.
TEST_F(MoreTest, DeviceRenumberToIdZeroIsRefused) {
    dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
    select_at(dev, {0});
    EXPECT_EQ(more_device("I0\r"), 0);
    EXPECT_TRUE(shown("ERROR, Non Numeric or Out of Range!"));
    // The sum includes the reads: the id is turned down before the object is even fetched.
    EXPECT_EQ(fake_device.gets + fake_device.dels + fake_device.puts, 0);
    EXPECT_EQ(ids(dev), "80/1+");
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(MoreTest, DeviceRenumberThatCannotBeWrittenGoesToMemory) {
    const struct {
        bool lend_memory;
        const char* message;
    } cases[] = {{true, "It is in the Memory List!"}, {false, "LOST IT!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fake_device = FakeDevice{};
        fake_device.get_result = 1;
        fake_device.get_image = image(80, 1, 120, "A", 16);
        // The delete succeeds and the write then fails, so the object is gone from the instrument
        // and what remains is in the rename's buffer. With a lent list it is saved there under its
        // new id; without one it is lost. The result is -1 either way.
        fake_device.put_result = -2;
        dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}, {80, 2, 50, rom, "B"}});
        select_at(dev, {0});
        mem = list_of({40});
        EXPECT_EQ(more_device("I7\rY", ram_marker, c.lend_memory ? &mem : nullptr), -1);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(ids(dev), "80/2"); // the old id is gone from the instrument
        EXPECT_EQ(ids(mem), c.lend_memory ? "80/1 80/7" : "80/1");
        if (c.lend_memory) {
            EXPECT_EQ(last(mem)->data[1], 7);
            EXPECT_STREQ(last(mem)->name, "A");
        }
        free_dev_list(dev);
        dev = nullptr;
        dechain_oms(mem);
        mem = nullptr;
    }
}

// A renumbered object too large for the near heap beside the more_buffer
// (15000 bytes: the buffer's 32016 and the copy's 15046 do not fit at once)
// is not lost when the instrument does not take it under its new id: Esc,
// a failed send, a refusal, or the directory request after the delete.
TEST_F(MoreTest, ALargeRenumberedObjectThatIsNotWrittenGoesToMemoryWhole) {
    const struct {
        const char* what;
        int16_t put_result, del_result;
        int32_t Ramzone;
    } cases[] = {
        {"Esc during the write", -1, 0, ram_marker},
        {"a failed send", -102, 0, ram_marker},
        {"refused", -2, 0, ram_marker},
        {"the directory request after the delete", 0, 1234, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(image(80, 30, 15000, "BIG", 16), c.put_result);
        // Set after serve(), which has just reset it to 0.
        fake_device.del_result = c.del_result;
        dev = dev_list({{80, 30, 15000, uint32_t(ram_marker), "BIG"}});
        select_at(dev, {0});
        // Open without an instrument on the wire, the directory request fails.
        bool ask_dir = c.del_result == 1234;
        common('w', slot_open, ask_dir ? 1 : 0);
        // The row with the failing directory request gets one more key, a blank, after the
        // confirmation.
        EXPECT_EQ(more_device(ask_dir ? "I32\rY " : "I32\rY", c.Ramzone, &mem), -1);
        // The slot keeps its value beyond the call, so it is set back before the next row or test.
        common('w', slot_open, 0);
        EXPECT_TRUE(shown("It is in the Memory List!"));
        EXPECT_FALSE(shown("LOST IT!"));
        EXPECT_FALSE(shown("Insufficient Memory"));
        // An ASSERT, since the lines below read through mem, which is null if the object was not
        // saved.
        ASSERT_EQ(ids(mem), "80/32");
        std::string whole = fake_device.get_image;
        // The expected bytes are the image served, with the id changed from 30 to 32.
        whole[1] = 32;
        EXPECT_EQ(entry_of(mem)->size, 15000);
        std::string held(reinterpret_cast<const char*>(entry_of(mem)->data), 15000);
        // Yields the index of the first differing byte, so a failure tells where the copy goes
        // wrong; 15000 means that none differs.
        EXPECT_EQ(std::mismatch(held.begin(), held.end(), whole.begin()).first - held.begin(),
                  15000);
        free_dev_list(dev);
        dev = nullptr;
        dechain_oms(mem);
        mem = nullptr;
    }
}

TEST_F(MoreTest, DeviceRenameWritesUnderTheSameId) {
    const struct {
        int16_t put_result;
        const char* name;
    } cases[] = {{0, "NEW NAME"}, {-2, "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put_result);
        serve(image(80, 1, 120, "A", 16), c.put_result);
        dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
        select_at(dev, {0});
        // The id stays, so the write replaces the object and no delete goes first. A failed write
        // therefore loses nothing: the result is 0 and the entry keeps its name.
        EXPECT_EQ(more_device("NNEW NAME\rY"), 0);
        EXPECT_EQ(fake_device.dels, 0);
        EXPECT_EQ(fake_device.put_id, 1);
        EXPECT_STREQ(entry_of(dev)->name, c.name);
        EXPECT_EQ(shown("Expander load/save Error"), c.put_result != 0);
        // A takes 2 bytes and NEW NAME takes 10, its 8 characters, the zero and a pad byte, so 120
        // grows to 128.
        EXPECT_EQ(entry_of(dev)->size, c.put_result ? 120 : 128);
        free_dev_list(dev);
        dev = nullptr;
    }
}

// The instrument writes every object into RAM: a renamed ROM object is now
// a RAM object, so that MORE's RAM copy finds it there.
TEST_F(MoreTest, ARenamedRomObjectBecomesARamEntry) {
    serve(image(80, 1, 120, "ROM", 16), 0);
    dev = dev_list({{80, 1, 120, rom, "ROM"}});
    select_at(dev, {0});
    EXPECT_EQ(more_device("NRENAMED\rY", 100000), 0);
    EXPECT_STREQ(entry_of(dev)->name, "RENAMED");
    EXPECT_EQ(entry_of(dev)->zone, uint32_t(ram_marker));
    EXPECT_EQ(entry_of(dev)->mark, mark_ram | mark_selected);
    // R asks for type and id instead of using the selection. The entry counts as RAM now, so the
    // copy is turned down from the list, without a read.
    EXPECT_EQ(more_device("R80\r1\r", 100000), 0);
    EXPECT_TRUE(shown("Already in RAM!"));
    EXPECT_EQ(fake_device.gets, 1) << "only the rename read it";
}

TEST_F(MoreTest, RamCopyOfARomObject) {
    const struct {
        const char* what;
        int16_t get_result, put_result;
        const char* left;
        int16_t result;
        const char* message;
    } cases[] = {
        {"copied", 1, 0, "80/2 80/1", 0, ""},
        {"not read", -2, 0, "80/1 80/2", -1, "Get Object Stopped"},
        {"not written", 1, -2, "80/1 80/2", -1, "Error- Object Not Saved"},
    };
    // A finished copy goes to the end and the ROM entry is dropped, so 80/1 moves behind 80/2.
    // When the read or the write fails, the list keeps its order and the result is -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_device = FakeDevice{};
        fake_device.get_result = c.get_result;
        fake_device.get_image = image(80, 1, 120, "ROM", 16);
        fake_device.put_result = c.put_result;
        dev = dev_list({{80, 1, 120, rom, "ROM"}, {80, 2, 50, uint32_t(ram_marker), "B"}});
        // The row whose write fails gets a blank as one more key. Type and id are typed in, so no
        // entry has to be selected.
        EXPECT_EQ(more_device(std::string("R80\r1\r") + (c.put_result ? " " : ""), 100000),
                  c.result);
        EXPECT_EQ(ids(dev), c.left);
        EXPECT_TRUE(shown(c.message));
        EXPECT_FALSE(shown("LOST IT!"));
        free_dev_list(dev);
        dev = nullptr;
    }
}

TEST_F(MoreTest, RamCopyRefusals) {
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"R80\r2\r", "Already in RAM!"},    {"R\x1b", "Aborted!"},
        {"R80\r\x1b", "Aborted!"},          {"R60\r1\r", "Obj out of range!"},
        {"R96\r1\r", "Obj out of range!"},  {"R80\r0\r", "Id out of range!"},
        {"R80\r256\r", "Id out of range!"}, {"R80\r-1\r", "Id out of range!"},
    };
    // These refusals come before any read, as gets stays 0. Types 60 and 96 lie outside the
    // accepted range, and so do the ids 0, 256 and -1; 80/2 is refused because its entry is in RAM
    // already.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fake_device = FakeDevice{};
        dev = dev_list({{80, 1, 120, rom, "ROM"}, {80, 2, 50, uint32_t(ram_marker), "B"}});
        EXPECT_EQ(more_device(c.keys, 100000), 0);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(ids(dev), "80/1 80/2");
        EXPECT_EQ(fake_device.gets, 0);
        free_dev_list(dev);
        dev = nullptr;
    }
}

} // namespace
