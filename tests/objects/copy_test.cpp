// Copying with duplicate handling: the lookup, the removal of one entry from
// either list, COPY in both directions and GET, each with every answer to the
// duplicate questions, and failures that must leave both lists as they were.
#include <cstring>

#include "objects/copy.h"
#include "objects/fake_device.h"
#include "objects/lists.h"
#include "pc/memory.h"
#include "shell/params.h"

using namespace objtest;

namespace {

// Drives the copy calls through run(), so questions and messages can be checked with shown()
// afterwards. The calls share object_buffer as their transfer area. The tests free their own
// lists, memory lists with dechain_oms and device lists with free_dev_list.
class CopyTest : public ListTest {
  protected:
    int16_t device_id = 5;

    // Every next pointer has the matching previous pointer.
    static void expect_linked(chain_link* root) {
        // Starting from null makes the first check demand that the root has no predecessor. A
        // removal that mends the forward chain alone fails here, although ids() would still print
        // the right text.
        chain_link* prev = nullptr;
        for (chain_link* l = root; l; l = l->next) {
            EXPECT_EQ(l->previous, prev);
            prev = l;
        }
    }
    // Appends through the shared object_buffer, overwriting the image it held. The third argument
    // is 0 for an empty list and 1 otherwise, so a null root is accepted.
    void add(chain_link** root, int type, int id, int len, const char* name) {
        fill_buffer(type, id, len, name);
        int16_t err = 0;
        *root = add_mem_obj(*root, object_buffer, *root ? 1 : 0, &err);
    }
    // Device to memory. run() takes a body without a result, so the return value leaves through r,
    // captured by reference. The memory root goes in by address because the copy may start from an
    // empty list.
    int16_t copy_dev(chain_link* dev, chain_link** mem) {
        int16_t r = 0;
        run([&] {
            r = copy_dev_obj(dev, mem, object_buffer, object_buffer_size, &device_id, 69, info,
                             ram_marker);
        });
        return r;
    }
    int16_t copy_mem(chain_link** dev, chain_link* mem) {
        int16_t r = 0;
        run([&] {
            r = copy_mem_obj(dev, mem, object_buffer, object_buffer_size, &device_id, 69, info,
                             ram_marker);
        });
        return r;
    }
    // file_name goes both ways: the caller puts in the name shown so far, and a load that returns
    // 0 replaces it with the full path.
    int16_t load(chain_link** mem, char* file_name) {
        int16_t r = 0;
        run([&] {
            r = load_file_obj(level, mem, object_buffer, object_buffer_size, file_name, info,
                              ram_marker, param_table);
        });
        return r;
    }
};

TEST_F(CopyTest, IfExistsFindsTheFirstOfTypeAndId) {
    chain_link* root = list_of({10, 20, 30});
    // The list is 80/1, 80/2, 80/3 and now a second 80/2 at its end. Comparing with root->next,
    // not with type and id, proves that the earlier of the two is returned.
    add(&root, 80, 2, 40, "AGAIN");
    EXPECT_EQ(if_exists(root, 80, 2), root->next);
    // Three misses: the type matches but not the id, the type itself is absent, and an empty list,
    // which must be accepted as a null root.
    EXPECT_EQ(if_exists(root, 80, 9), nullptr);
    EXPECT_EQ(if_exists(root, 71, 1), nullptr);
    EXPECT_EQ(if_exists(nullptr, 80, 1), nullptr);
    dechain_oms(root);
}

TEST_F(CopyTest, MemoryDeleteUnlinksFromEveryPlace) {
    const struct {
        int id;
        const char* left;
        int16_t status;
    } cases[] = {
        {1, "80/2 80/3", 0},
        {2, "80/1 80/3", 0},
        {3, "80/1 80/2", 0},
        {9, "80/1 80/2 80/3", 77}, // none: the status word is left as it was
    };
    // The rows take out the head, the middle, the tail and nothing. The returned root must be
    // taken over, as deleting id 1 makes 80/2 the new head.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        chain_link* root = list_of({10, 20, 30});
        // Starting at 77 rather than 0 tells a status that was set to 0 from one that was not
        // written.
        int16_t memory_id = -1, status = 77;
        root = del_main_obj(root, 80, int16_t(c.id), &memory_id, 0, &status, nullptr, 0);
        EXPECT_EQ(ids(root), c.left);
        EXPECT_EQ(status, c.status);
        expect_linked(root);
        dechain_oms(root);
    }
    chain_link* one = list_of({10});
    int16_t memory_id = -1, status = 0;
    EXPECT_EQ(del_main_obj(one, 80, 1, &memory_id, 0, &status, nullptr, 0), nullptr);
    // fake_device was reset in SetUp and not since, so this zero covers the deletes of the loop as
    // well: with the id -1 the instrument is not asked.
    EXPECT_EQ(fake_device.dels, 0);
}

// The object that answers after a RAM object's delete is fetched from the
// instrument itself; the scenario tests run that case against the simulator.
TEST_F(CopyTest, DeviceDeleteByTheInstrumentsAnswer) {
    const struct {
        const char* what;
        int16_t del_result;
        const char* left;
        int16_t status;
    } cases[] = {
        {"deleted", 0, "80/2", 0},
        {"refused", -1, "80/1+ 80/2", -1},
        {"failed", -75, "80/1+ 80/2", -75},
        {"another zone answers", 1234, "80/2", 0}, // a list of RAM objects drops it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters add up across calls, so without a fresh FakeDevice the second row would
        // find dels at 2.
        fake_device = FakeDevice{};
        fake_device.del_result = c.del_result;
        chain_link* root =
            dev_list({{80, 1, 120, uint32_t(ram_marker), "RAM ONE"}, {80, 2, 50, rom, "TWO"}});
        // The selection makes a kept entry print as 80/1+, which shows that a refused delete
        // leaves its mark alone too.
        select_at(root, {0});
        int16_t status = 0;
        root = del_main_obj(root, 80, 1, &device_id, 69, &status, info, ram_marker);
        EXPECT_EQ(ids(root), c.left);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(fake_device.dels, 1);
        EXPECT_EQ(fake_device.del_id, 1);
        if (status != 0) {
            EXPECT_STREQ(entry_of(root)->name, "RAM ONE");
        }
        free_dev_list(root);
    }
}

TEST_F(CopyTest, ListOnlyLeavesTheInstrumentAlone) {
    chain_link* root = dev_list({{80, 1, 120, uint32_t(ram_marker), "ONE"}});
    // The status word is an input here: list_only on entry makes del_main_obj drop the list entry
    // without a device call, and it must read 0 on return.
    int16_t status = list_only;
    root = del_main_obj(root, 80, 1, &device_id, 69, &status, info, ram_marker);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake_device.dels, 0);
}

TEST_F(CopyTest, IntoAnEmptyMemoryListNothingIsAsked) {
    fake_device.get_result = 1;
    // One image serves both objects although it was made for id 0: the fake get_ob fills in the
    // requested type and id, which is how 80/1 and 71/2 come out.
    fake_device.get_image = image(80, 0, 120);
    chain_link* dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"},
                                {71, 2, 120, uint32_t(ram_marker), "B"},
                                {80, 3, 120, uint32_t(ram_marker), "C"}});
    select_at(dev, {0, 1});
    chain_link* mem = nullptr;
    // The result is the size of one object, 120, and not the sum of 240 for the two copied.
    EXPECT_EQ(copy_dev(dev, &mem), 120);
    EXPECT_EQ(ids(mem), "80/1 71/2");
    EXPECT_EQ(entry_of(mem)->mark, mark_read);
    EXPECT_EQ(ids(dev), "80/1+ 71/2+ 80/3");
    EXPECT_EQ(fake_device.gets, 2);
    EXPECT_FALSE(shown("Replace All Duplicates"));
    dechain_oms(mem);
    free_dev_list(dev);
}

TEST_F(CopyTest, FromTheDeviceEveryAnswerToADuplicate) {
    const struct {
        // The first key answers Replace All. After N a second key answers for the duplicate 80/1,
        // while Y settles it without a further question. Esc is tried at both.
        const char* keys;
        // The size of the object copied last, or 1 after Esc. NS still gives 120, because 80/1 is
        // skipped and 80/2 is then copied.
        int16_t result;
        const char* left;
        int first_size; // of the memory list's first entry afterwards
        const char* message;
    } cases[] = {
        {"NS", 120, "80/1 80/2", 77, "Skip, Add or Replace [S/A/R]"},
        {"NA", 120, "80/1 80/1 80/2", 77, "Type=Pr[80]  Id=1  (OBJ1)"},
        {"NR", 120, "80/1 80/2", 120, "OBJECT ALREADY EXISTS IN MEMORY!"},
        {"Y", 120, "80/1 80/2", 120, "Replace All Duplicates [N/Y] ?"},
        {"N\x1b", 1, "80/1", 77, "aborted!"},
        {"\x1b", 1, "80/1", 77, "Aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fake_device = FakeDevice{};
        fake_device.get_result = 1;
        fake_device.get_image = image(80, 0, 120);
        chain_link* mem = list_of({77});
        chain_link* dev = dev_list(
            {{80, 1, 120, uint32_t(ram_marker), "A"}, {80, 2, 120, uint32_t(ram_marker), "B"}});
        select_at(dev, {0, 1});
        pc.keys(c.keys);
        EXPECT_EQ(copy_dev(dev, &mem), c.result);
        EXPECT_EQ(ids(mem), c.left);
        // With NR the new 80/1 of 120 bytes takes the place of the old one of 77. With NA the old
        // entry stays first, so the size remains 77 and the new one stands behind it.
        EXPECT_EQ(entry_of(mem)->size, c.first_size);
        EXPECT_TRUE(shown(c.message));
        // A remaining key would mean that an expected question did not come.
        EXPECT_EQ(pc.keys_left(), 0);
        expect_linked(mem);
        dechain_oms(mem);
        free_dev_list(dev);
    }
}

TEST_F(CopyTest, AFailedReadOrAppendKeepsTheDuplicate) {
    const struct {
        const char* what;
        int16_t get_result;
        bool starve;
        int16_t result;
    } cases[] = {
        {"read failed", -2, false, -3},
        {"read abandoned", -1, false, -1},
        {"no memory", 1, true, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_device = FakeDevice{};
        fake_device.get_result = c.get_result;
        fake_device.get_image = image(80, 1, 120);
        chain_link* mem = list_of({77});
        chain_link* dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
        select_at(dev, {0});
        pc.keys(c.starve ? "NR" : "NR ");
        // Cut after both lists are built and restored straight after the copy, so the shortage
        // hits the copy and not the test's own allocations.
        if (c.starve) pc::set_near_budget(0);
        EXPECT_EQ(copy_dev(dev, &mem), c.result);
        pc::set_near_budget(64000);
        EXPECT_EQ(ids(mem), "80/1");
        // ids() would read 80/1 for a replacement as well; the size 77 and the name OBJ1 identify
        // the old object. It may therefore go only once the new one is in the list.
        EXPECT_EQ(entry_of(mem)->size, 77);
        EXPECT_STREQ(entry_of(mem)->name, "OBJ1");
        dechain_oms(mem);
        free_dev_list(dev);
    }
}

TEST_F(CopyTest, EscWithNothingSelectedSaysSo) {
    chain_link* mem = list_of({77});
    chain_link* dev = dev_list({{80, 1, 120, uint32_t(ram_marker), "A"}});
    pc.keys("\x1b");
    EXPECT_EQ(copy_dev(dev, &mem), 1);
    EXPECT_TRUE(shown("NO OBJECTS SELECTED!"));
    EXPECT_FALSE(shown("Aborted"));
    dechain_oms(mem);
    free_dev_list(dev);
}

TEST_F(CopyTest, ToTheDeviceTheQuestionComesEvenForAnEmptyList) {
    chain_link* mem = list_of({77, 30});
    select_at(mem, {0, 1});
    chain_link* dev = nullptr;
    // N is needed although dev is null. Neither object is a duplicate, so no second answer
    // follows.
    pc.keys("N");
    EXPECT_EQ(copy_mem(&dev, mem), 30);
    EXPECT_TRUE(shown("Replace All Duplicates [N/Y] ?"));
    EXPECT_EQ(ids(dev), "80/1 80/2");
    EXPECT_EQ(entry_of(dev)->mark, mark_ram);
    EXPECT_EQ(entry_of(dev)->zone, uint32_t(ram_marker));
    EXPECT_EQ(fake_device.puts, 2);
    EXPECT_EQ(ids(mem), "80/1+ 80/2+"); // the memory list keeps its selection
    free_dev_list(dev);
    dechain_oms(mem);
}

TEST_F(CopyTest, ToTheDeviceTheOldEntryGoesOnlyAfterTheWrite) {
    const struct {
        const char* keys;
        int16_t put_result;
        int16_t result;
        const char* left;
        const char* message;
    } cases[] = {
        {"NR", 0, 77, "80/2 80/1", "Skip or Replace [S/R]"},
        {"Y", 0, 77, "80/2 80/1", "Replace All Duplicates"},
        {"NS", 0, 1, "80/1 80/2", "OBJECT ALREADY EXISTS IN EXPANDER!"},
        {"N\x1b", 0, 1, "80/1 80/2", "aborted!"},
        {"NR ", -2, -3, "80/1 80/2", "ERROR -putting obj in Expander"},
        {"NR ", -1, -1, "80/1 80/2", "Operator Aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fake_device = FakeDevice{};
        fake_device.put_result = c.put_result;
        chain_link* mem = list_of({77});
        select_at(mem, {0});
        chain_link* dev =
            dev_list({{80, 1, 500, rom, "OLD"}, {80, 2, 120, uint32_t(ram_marker), "B"}});
        // In the failing rows the keys end with a blank, and keys_left() shows that it is used up.
        // The write result -2 comes back as -3, while -1 stays -1.
        pc.keys(c.keys);
        EXPECT_EQ(copy_mem(&dev, mem), c.result);
        // A replaced entry moves: the new 80/1 stands behind 80/2 and the old one at the head is
        // gone, hence 80/2 80/1.
        EXPECT_EQ(ids(dev), c.left);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(fake_device.dels, 0); // the write replaces it in the instrument
        EXPECT_EQ(pc.keys_left(), 0);
        if (c.result < 0) {
            EXPECT_STREQ(entry_of(dev)->name, "OLD");
        }
        // Above 1 means a size, here 77, so something was written; 1 means that nothing was. The
        // new entry is then second in the list, marked as RAM where the old one was in ROM.
        if (c.result > 1) {
            EXPECT_EQ(entry_of(dev->next)->mark, mark_ram);
        }
        expect_linked(dev);
        free_dev_list(dev);
        dechain_oms(mem);
    }
}

TEST_F(CopyTest, GetEveryAnswerToADuplicate) {
    const struct {
        const char* keys;
        int16_t result;
        const char* left;
        int first_size;
        const char* message;
    } cases[] = {
        {"NS", 0, "80/1 80/5", 77, "Type=Pr[80]  Id=1  (OBJ1)"},
        {"NA", 0, "80/1 80/1 80/5", 77, "Skip, Add or Replace [S/A/R]"},
        {"NR", 0, "80/1 80/5", 100, "OBJECT ALREADY EXISTS IN MEMORY!"},
        {"Y", 0, "80/1 80/5", 100, "Replace All Duplicates [N/Y] ?"},
        {"\x1b", -1, "80/1", 77, "Replace All Duplicates [N/Y] ?"},
        {"N\x1b", -2, "80/1", 77, "aborted!"},
    };
    // Written once for all rows. 80/1 collides with the entry in memory and 80/5 does not, so a
    // load asks about one object at most.
    pc.write_file("T.TAV",
                  tav_object(80, 1, 100, "NEWONE") + tav_object(80, 5, 60, "FIVE") + zeros(8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        chain_link* mem = list_of({77});
        char file_name[file_name_size] = "NO FILE OPEN.tav";
        // The name must be queued before the answers, because the load asks for it first.
        type_name("T.TAV");
        pc.keys(c.keys);
        // 0 stands for a finished load, even one that skipped the duplicate. Esc gives -1 at the
        // Replace All question and -2 at the question about one object.
        EXPECT_EQ(load(&mem, file_name), c.result);
        EXPECT_EQ(ids(mem), c.left);
        EXPECT_EQ(entry_of(mem)->size, c.first_size);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(object_file_state.open, 0);
        EXPECT_EQ(pc.keys_left(), 0);
        EXPECT_STREQ(file_name, c.result == 0 ? "C:\\T.TAV" : "NO FILE OPEN.tav");
        expect_linked(mem);
        dechain_oms(mem);
    }
}

TEST_F(CopyTest, GetAsksAboutADuplicateTheFileItselfBrings) {
    pc.write_file("TWO.TAV",
                  tav_object(80, 1, 100, "FIRST") + tav_object(80, 1, 60, "SECOND") + zeros(8));
    chain_link* mem = nullptr;
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    type_name("TWO.TAV");
    // The list is empty at the start, so Replace All is not asked, but FIRST is in it by the time
    // SECOND is read. The lookup has to run against the growing list, object by object.
    pc.keys("A");
    EXPECT_EQ(load(&mem, file_name), 0);
    EXPECT_FALSE(shown("Replace All Duplicates"));
    EXPECT_TRUE(shown("Type=Pr[80]  Id=1  (FIRST)"));
    EXPECT_EQ(ids(mem), "80/1 80/1");
    dechain_oms(mem);
}

TEST_F(CopyTest, GetWithEverythingSkippedStillNamesTheFile) {
    pc.write_file("S.TAV", tav_object(80, 1, 100, "NEWONE") + zeros(8));
    chain_link* mem = list_of({77});
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    type_name("S.TAV");
    pc.keys("NS");
    // Skipping the sole object adds nothing and still counts as success, so the result is 0 and
    // the path is taken over.
    EXPECT_EQ(load(&mem, file_name), 0);
    EXPECT_EQ(ids(mem), "80/1");
    EXPECT_STREQ(file_name, "C:\\S.TAV");
    dechain_oms(mem);
}

TEST_F(CopyTest, GetReplaceWithoutRoomKeepsTheOldObject) {
    pc.write_file("B.TAV", tav_object(80, 1, 20000, "BIG") + zeros(8));
    chain_link* mem = list_of({77});
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    // Room for the dialog, none for the new object.
    pc::set_near_budget(64000);
    // 64000 minus the free space is what is in use now; adding 15000 leaves that much free, less
    // than the 20000 bytes of the object. The budget has to be 64000 while the free space is read,
    // or the difference would not be the usage.
    pc::set_near_budget(64000 - pc::near_free_space() + 15000);
    type_name("B.TAV");
    pc.keys("NR");
    EXPECT_EQ(load(&mem, file_name), -3);
    pc::set_near_budget(64000);
    EXPECT_TRUE(shown("Insufficient Memory"));
    EXPECT_EQ(ids(mem), "80/1");
    EXPECT_EQ(entry_of(mem)->size, 77);
    EXPECT_EQ(object_file_state.open, 0);
    dechain_oms(mem);
}

TEST_F(CopyTest, GetStopsAtDamageAndKeepsWhatCameBefore) {
    pc.write_file("D.TAV",
                  tav_object(80, 5, 60, "FIVE") + tav_object(80, 6, 300, "CUT").substr(0, 100));
    chain_link* mem = list_of({77});
    char file_name[file_name_size] = "NO FILE OPEN.tav";
    type_name("D.TAV");
    pc.keys("N");
    // The second object is made for 300 bytes but its record stops after 100. FIVE, read whole
    // before it, stays in the list, yet the result is -3 and file_name keeps its old value.
    EXPECT_EQ(load(&mem, file_name), -3);
    EXPECT_TRUE(shown("Error reading file object"));
    EXPECT_EQ(ids(mem), "80/1 80/5");
    EXPECT_EQ(object_file_state.open, 0);
    EXPECT_STREQ(file_name, "NO FILE OPEN.tav");
    dechain_oms(mem);
}

} // namespace
