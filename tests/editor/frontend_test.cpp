// The Edit, List and Print front end: its menus and what they refuse, the
// table loads it makes and spares, the print destination and the page feed,
// the walk over the selection with its frame around printed objects and its
// end by Esc, the restore dialogue and the RAM mark after an edit, and the
// failures that end a run.
#include "editor/list_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "pc/headless.h"
#include "pc/keyboard.h"
#include "app/main.h"

using namespace listtest;

namespace {

// Drives edit_lst_obj the way the main screen does: a test puts objects on the memory list or in
// dev_dir, marks them selected, types the whole dialogue ahead and runs it. What it then checks is
// the return code, the frames the fixture recorded, the files on the drive and the state left in
// struct_tables, front_end and list_ctx.
class FrontEndTest : public ListTest {
  protected:
    // The front end from the main screen's pop-up level, its result.
    int16_t front(const std::string& keys, int16_t device_id = 0) {
        // The keys are queued before the run starts, so a string such as "LMT" answers three menus
        // in turn. A device_id of -1 stands for no instrument identified.
        hpc.keys(keys);
        int16_t r = run_code([&] {
            return edit_lst_obj(1, &memory, object_buffer, object_buffer_size, &dev_dir, device_id,
                                69, param_table, info, Ramzone);
        });
        // Records the screen the run left behind, which the service hook may not have seen.
        watch_screen();
        return r;
    }
    // A cache of set 05 on the drive, no tables held.
    void cache_set(int set = 5) {
        // load_set writes the cache file as it builds, and the release then drops the tables from
        // memory. The front end under test therefore has to load them itself, from the cache. The
        // build also leaves the set's number in info[6], so a test that wants another version sets
        // it afterwards.
        load_set(set);
        run_code([] {
            release_tables();
            return 0;
        });
    }
    obj_dir* add_selected(const Bytes& image, const char* name) {
        obj_dir* e = add_memory(image, name);
        select_entry(e);
        return e;
    }
    // The tables of set 05 cached, the instrument's directory of every zone
    // loaded and one of its entries selected.
    obj_dir* select_on_instrument(int type, int id) {
        cache_set();
        info[6] = 5;
        dev_dir = load_directory(all_zones_filter);
        obj_dir* e = find(dev_dir, type, id);
        // Without such an entry nothing is selected and the caller gets null, so callers assert on
        // the result before using it.
        if (e) select_entry(e);
        return e;
    }
    // Three selected objects of different types. The walk takes them in the order added here,
    // which the tests of printing order and of an abort on the second object rely on.
    void memory_bank() {
        add_selected(bank(80, 12), "Bass");
        add_selected(bank(94, 2), "User List");
        add_selected(bank(77, 1), "Soft Touch");
    }

    chain_link* dev_dir = nullptr;
    // Passed on as it stands to the front end and to after_edit. With all_zones_filter a written
    // object may be re-marked as RAM; with ram_marker it is not, as the RAM mark cases show.
    int32_t Ramzone = all_zones_filter;
};

// ---- the menus

struct RefusalCase {
    // The last key is the refused one: in "LDX" the menus accept L and D, and X fails at the
    // choice of T or A.
    const char* keys;
    const char* what;
};

TEST_F(FrontEndTest, KeysTheMenusRefuseEndTheRunWithNothingDone) {
    const RefusalCase cases[] = {
        {"X", "not E, L, P or F"},
        {"\x1b", "Esc"},
        {"FD", "F takes only A or R"},
        {"EA", "E takes D, M or P"},
        {"LX", "L takes D, M or P"},
        {"LDX", "T or A"},
        {"PMX", "T or A"},
        {"FM", "not after F"},
        {"FP", "not after F"},
        {"LR", "R only after F"},
        {"PA", "A only after F"},
    };
    for (const RefusalCase& c : cases) {
        // Taken anew for each case, so a window left open by one refusal shows up in that case.
        std::string before = hpc.screen();
        EXPECT_EQ(front(c.keys), 0) << c.what;
        EXPECT_EQ(hpc.screen(), before) << c.what << ": every window closed";
        EXPECT_EQ(struct_tables.tables_loaded, 0) << c.what;
        // The refused key has been consumed, so it cannot leak into the next case.
        EXPECT_EQ(hpc.keys_left(), 0) << c.what;
    }
    // The frames are not cleared between cases, so these texts may come from any of the runs
    // above. The page entry, for one, shows in the runs that begin with P.
    EXPECT_TRUE(shown(" [E] Edit  Object Contents"));
    EXPECT_TRUE(shown(" [P] Page (Form Feed)")) << "offered after P only";
    EXPECT_TRUE(shown(" [T] Top Object "));
}

TEST_F(FrontEndTest, ForcedLoadsFromTheTextFilesAndFromTheCache) {
    // Differs from the version typed below, so the 5 found afterwards must come from the prompt.
    info[6] = 3;
    EXPECT_EQ(front("FA5"), 0);
    EXPECT_TRUE(shown(" Force Version From:"));
    EXPECT_TRUE(shown("Force Load ASCII files"));
    EXPECT_EQ(struct_tables.tables_loaded, 1);
    EXPECT_EQ(info[6], 5) << "the version typed";
    EXPECT_EQ(front_end.loaded_version, 5);
    EXPECT_TRUE(hpc.file_exists("tavro05.raw"));
    clear_frames();
    // The two spaces acknowledge the error messages. The failure also sets loaded_version to 0, so
    // no later run takes the old tables for current.
    EXPECT_EQ(front("FR4  "), -1) << "no cache of set 04: the load fails";
    EXPECT_TRUE(shown("* Force Ormeland Model *"));
    EXPECT_TRUE(shown("Get Structure files error!"));
    EXPECT_EQ(front_end.loaded_version, 0);
    clear_frames();
    // Succeeds because the FA5 run above wrote tavro05.raw; the order of the three runs matters.
    EXPECT_EQ(front("FR5"), 0);
    EXPECT_EQ(struct_tables.tables_loaded, 1);
    EXPECT_EQ(front_end.loaded_version, 5);
}

// ---- the table loads

TEST_F(FrontEndTest, TablesLoadForANewSetupVersionOnlyOrAfterAFailure) {
    // No cache yet: the ordinary load fails and the run ends.
    EXPECT_EQ(front("EM  "), -1); // the cache's error, then the front end's
    EXPECT_TRUE(shown("Get Structure files error!"));
    EXPECT_EQ(hpc.keys_left(), 0);
    EXPECT_EQ(front_end.loaded_version, 0);
    cache_set(5);
    cache_set(4);
    // Building set 04 last left 4 in info[6], so version 5 is put back before the run.
    info[6] = 5;
    EXPECT_EQ(front("EM"), 0) << "the same version loads again after a failure";
    EXPECT_EQ(front_end.loaded_version, 5);
    info[6] = 4;
    EXPECT_EQ(front("EM"), 0);
    EXPECT_EQ(front_end.loaded_version, 4);
    // Without its cache a second run can only go on with the tables held.
    std::remove(hpc.host_path("tavro04.raw").c_str());
    // A load attempted here would fail for want of the file and give -1, as the first run did. The
    // 0 therefore shows that the tables of version 4 were kept.
    EXPECT_EQ(front("LMT"), 0);
    EXPECT_EQ(struct_tables.tables_loaded, 1);
    // With no instrument identified a load asks for the model.
    info[6] = 3;
    // Version 3 differs from the loaded 4 and so triggers a load. The 5 in the keys answers the
    // model prompt, and set 05, not 03, is what gets loaded.
    clear_frames();
    EXPECT_EQ(front("EM5", -1), 0);
    EXPECT_TRUE(shown("* Force Ormeland Model *"));
    EXPECT_EQ(front_end.loaded_version, 5);
}

// ---- nothing selected, the destination

TEST_F(FrontEndTest, NothingSelected) {
    cache_set();
    info[6] = 5;
    // Added but not selected: an object on the list is not enough for the walk to take it.
    add_memory(bank(94, 2), "User List");
    EXPECT_EQ(front("LMT"), 0);
    EXPECT_EQ(showings("NO OBJECTS SELECTED! "), 1);
    // A print run opens and closes an empty destination.
    clear_frames();
    EXPECT_EQ(front("PMTFOUT.TXT\r"), 0);
    EXPECT_TRUE(shown("NO OBJECTS SELECTED! "));
    EXPECT_TRUE(hpc.file_exists("OUT.TXT"));
    // The file is created, yet holds neither a frame nor a form feed. The print state must be back
    // at null and depth 0, or the next listing would be taken for a print.
    EXPECT_EQ(hpc.read_file("OUT.TXT"), "");
    EXPECT_EQ(list_ctx.print_file, nullptr);
    EXPECT_EQ(list_ctx.print_depth, 0);
}

TEST_F(FrontEndTest, PrintFollowedByPageFeedsOnePage) {
    std::string before = hpc.screen();
    EXPECT_EQ(front("PPFFEED.TXT\r"), 0);
    EXPECT_EQ(hpc.read_file("FEED.TXT"), "\f");
    EXPECT_EQ(hpc.screen(), before);
    EXPECT_EQ(struct_tables.tables_loaded, 0) << "no tables needed";
    // Esc at the choice of destination is no error: the run still returns 0 and closes its
    // windows.
    EXPECT_EQ(front("PP\x1b"), 0);
    EXPECT_TRUE(shown("No action"));
    EXPECT_EQ(hpc.screen(), before);
}

TEST_F(FrontEndTest, ADestinationThatDoesNotOpen) {
    cache_set();
    info[6] = 5;
    memory_bank();
    // No such folder: the name cannot be opened for writing.
    EXPECT_EQ(front("PMTFNOSUCH\\OUT.TXT\r "), -333);
    EXPECT_TRUE(shown("'NOSUCH\\OUT.TXT' not opened"));
}

// A print that a full disk stopped says so and leaves no file of its own making.
TEST_F(FrontEndTest, AFullDiskLeavesNoFileBehind) {
    cache_set();
    info[6] = 5;
    memory_bank();
    // The answer waits until the question is on the screen. Typed ahead, the key would be taken by
    // the listing's test for Esc.
    answer(" Print Program Names [N/Y] ? ", 'n');
    pc::inject_file_error("OUT.TXT", ENOSPC, 10000);
    // The spaces serve any prompts that follow the error. The return code is left unchecked; the
    // message and the missing file are what count.
    front("PMTFOUT.TXT\r" + std::string(30, ' '));
    EXPECT_TRUE(shown("OUT OF DISC SPACE!"));
    EXPECT_FALSE(hpc.file_exists("OUT.TXT"));
}

// ---- the walk

TEST_F(FrontEndTest, EachPrintedObjectIsFramed) {
    cache_set();
    info[6] = 5;
    memory_bank();
    answer(" Print Program Names [N/Y] ? ", 'n');
    EXPECT_EQ(front("PMTFOUT.TXT\r"), 0);
    std::string s = hpc.read_file("OUT.TXT");
    // One closing line for each of the three objects. The file is read raw, so line ends appear as
    // CR LF.
    EXPECT_EQ(count_of(s, "############## END OF OBJECT ##############\r\n"), 3u) << s;
    EXPECT_EQ(count_of(s, "#### ERROR OR ABORT #####"), 0u);
    EXPECT_NE(s.find("###### Program = Bass[012]"), std::string::npos);
    EXPECT_NE(s.find("###### Velocity Map = Soft Touch[001]"), std::string::npos);
    EXPECT_LT(s.find("###### Program = Bass[012]"), s.find("###### Prog List = User List[002]"));
    // The closing line is 43 characters plus CR LF, 45 in all, so nothing may follow the last
    // object's frame.
    EXPECT_EQ(s.substr(s.size() - 45), "############## END OF OBJECT ##############\r\n");
}

TEST_F(FrontEndTest, EscOnTheSecondPrintedObjectEndsTheRun) {
    cache_set();
    info[6] = 5;
    memory_bank();
    // Esc arrives once the second object's heading shows. By then Bass is complete and keeps its
    // normal closing line, while User List ends with the abort line.
    answer("Prog List = User List[002]", 27);
    EXPECT_EQ(front("PMTFOUT.TXT\r"), 0);
    std::string s = hpc.read_file("OUT.TXT");
    EXPECT_EQ(count_of(s, "############## END OF OBJECT ##############\r\n"), 1u) << s;
    // 25 characters plus CR LF make 27: the abort line is the last thing in the file.
    EXPECT_EQ(s.substr(s.size() - 27), "#### ERROR OR ABORT #####\r\n");
    EXPECT_EQ(s.find("Soft Touch"), std::string::npos) << "the third object is not reached";
    EXPECT_TRUE(shown("Operator Abort! "));
}

TEST_F(FrontEndTest, EscAfterAListingOnTheScreenEndsTheRun) {
    cache_set();
    info[6] = 5;
    add_selected(bank(94, 2), "User List");
    add_selected(bank(77, 1), "Soft Touch");
    // Esc is taken after the first listing and ends the walk, not just that object. The run still
    // returns 0, since an operator's abort is not a failure to the caller.
    EXPECT_EQ(front("LMT\x1b"), 0);
    EXPECT_TRUE(shown("Prog List = User List[002]"));
    EXPECT_FALSE(shown("Soft Touch")) << "the second object is not listed";
    EXPECT_TRUE(shown("Operator Abort! "));
}

TEST_F(FrontEndTest, EditAndListFollowedByPTakeTheMemoryObjects) {
    cache_set();
    info[6] = 5;
    add_selected(bank(94, 2), "User List");
    EXPECT_EQ(front("LPT "), 0);
    EXPECT_TRUE(shown("Prog List = User List[002]"));
    clear_frames();
    EXPECT_EQ(front("EP\x1b"), 0);
    EXPECT_TRUE(shown("Prog List = User List[002]"));
    EXPECT_TRUE(shown("Operator Abort! ")) << "Esc without changes";
}

// ---- the restore dialogue

struct RestoreCase {
    const char* answer;
    // Whether the object in memory must equal its image from before the edit.
    bool restored;
    const char* message;
};

TEST_F(FrontEndTest, AnEditAbandonedAfterChangesOffersTheOriginalBack) {
    const RestoreCase cases[] = {
        {"Y", true, "NO CHANGES - Original Object RESTORED!"},
        {"\x1b", true, "NO CHANGES - Original Object RESTORED!"},
        {"n", false, "CHANGES KEPT - Original Object LOST! "},
    };
    cache_set();
    info[6] = 5;
    for (const RestoreCase& c : cases) {
        // Starts a new list for each case. Otherwise memory_data(0) would give the object left by
        // the case before, possibly with its changes kept.
        memory = nullptr;
        Bytes list = bank(94, 2);
        add_selected(list, "User List");
        clear_frames();
        // The last entry index 99 stepped to 100, then Esc.
        EXPECT_EQ(front(std::string("EM.\x1b") + c.answer), 0) << c.answer;
        EXPECT_TRUE(shown("Restore Origional Object ? [Y/N]")) << c.answer;
        EXPECT_TRUE(shown(c.message)) << c.answer;
        uint8_t* d = memory_data(0);
        if (c.restored) {
            // The whole image is compared, not just the stepped byte, so a partial restore fails
            // too.
            EXPECT_TRUE(std::equal(list.begin(), list.end(), d)) << c.answer;
        } else {
            EXPECT_EQ(d[7], 100) << c.answer;
        }
    }
}

TEST_F(FrontEndTest, AfterEditWithoutChangesOrWithout) {
    Bytes list = bank(94, 2);
    obj_dir* e = add_memory(list, "User List");
    Bytes copy(list);
    const char* message = "";
    int16_t id = 0;
    uint8_t* d = e->data;
    // Makes the object differ from its copy, so that a restore made by mistake would show as a
    // changed byte.
    d[7] = 1;
    int16_t r = run_code([&] {
        return after_edit(edit_abort_unchanged, d, copy.data(), e, nullptr, &id, info, Ramzone,
                          &message);
    });
    EXPECT_EQ(r, -27);
    EXPECT_STREQ(message, "Operator Abort! ");
    EXPECT_EQ(d[7], 1) << "nothing put back";
    r = run_code(
        [&] { return after_edit(0, d, copy.data(), e, nullptr, &id, info, Ramzone, &message); });
    EXPECT_EQ(r, 0);
    // A code that is neither 0 nor one of the two abort codes passes through unchanged.
    r = run_code(
        [&] { return after_edit(-9, d, copy.data(), e, nullptr, &id, info, Ramzone, &message); });
    EXPECT_EQ(r, -9) << "the editor's code stands";
}

TEST_F(FrontEndTest, TheRestoredImageGoesBackToTheInstrument) {
    Bytes original = bank(80, 12);
    obj_dir* e = add_memory(original, "Bass");
    // The sum is cut to a byte, so it differs from the original even where that was 255.
    e->data[5] = uint8_t(original[5] + 1);
    std::vector<uint8_t> edited(e->data, e->data + original.size());
    // The instrument gets the edited image too. The later comparison with the original can then
    // hold only if the restore wrote to the instrument as well as to memory.
    sim::store_put(inst.store, 80, 12, sim::ram_zone, "Bass", edited);
    const char* message = "";
    int16_t id = 0;
    obj_dir dev = *e;
    hpc.keys("Y");
    int16_t r = run_code([&] {
        return after_edit(edit_abort_changed, e->data, original.data(), e, &dev, &id, info, Ramzone,
                          &message);
    });
    EXPECT_EQ(r, -27);
    EXPECT_STREQ(message, "NO CHANGES - Original Object RESTORED!");
    EXPECT_EQ(bank(80, 12), original);
    // No instrument on the wire: the write fails.
    start("none");
    // Y accepts the restore and the spaces acknowledge what follows. The failed write replaces the
    // abort code -27 with -598.
    hpc.keys("Y   ");
    r = run_code([&] {
        return after_edit(edit_abort_changed, e->data, original.data(), e, &dev, &id, info, Ramzone,
                          &message);
    });
    EXPECT_EQ(r, -598);
    EXPECT_STREQ(message, "Restore failed ");
}

// ---- the RAM mark

struct MarkCase {
    int16_t not_yet_sent;
    int32_t Ramzone;
    uint32_t zone;
    uint32_t zone_after;
    uint8_t mark_after;
};

TEST_F(FrontEndTest, AnObjectWrittenWholeIsMarkedAsARamObject) {
    const uint32_t ram = uint32_t(ram_marker), rom = sim::rom_zone;
    // The first case meets all three conditions: sent, Ramzone open to all zones, and an entry not
    // yet in RAM. Each of the others changes one of them and must leave zone and mark alone. Where
    // the mark does change, mark_ram replaces mark_other and mark_selected stays.
    const MarkCase cases[] = {
        {0, all_zones_filter, rom, ram, mark_selected | mark_ram},
        {0, ram_marker, rom, rom, mark_selected | mark_other},
        {1, all_zones_filter, rom, rom, mark_selected | mark_other},
        {0, all_zones_filter, ram, ram, mark_selected | mark_other},
    };
    for (const MarkCase& c : cases) {
        obj_dir dev{};
        dev.zone = c.zone;
        dev.mark = mark_selected | mark_other;
        obj_dir e{};
        const char* message = "";
        int16_t id = 0;
        list_ctx.not_yet_sent = c.not_yet_sent;
        // With code 0 there is nothing to restore, so both data pointers may be null.
        EXPECT_EQ(run_code([&] {
                      return after_edit(0, nullptr, nullptr, &e, &dev, &id, info, c.Ramzone,
                                        &message);
                  }),
                  0);
        EXPECT_EQ(dev.zone, c.zone_after);
        EXPECT_EQ(dev.mark, c.mark_after);
    }
}

TEST_F(FrontEndTest, AnInstrumentObjectEditedAndWrittenShowsAsRam) {
    obj_dir* grand = select_on_instrument(80, 1);
    ASSERT_NE(grand, nullptr);
    ASSERT_EQ(grand->zone, sim::rom_zone);
    // A step, the write back, and PgUp.
    hpc.keys("ED. ");
    // PgUp is an extended key and cannot stand in the key string, so it is queued separately and
    // front adds no keys of its own.
    hpc.ext(pc::scan::pgup);
    EXPECT_EQ(front(""), 0);
    // The entry in dev_dir is changed in place, so the pointer found before the run shows the new
    // zone.
    EXPECT_EQ(grand->zone, uint32_t(ram_marker));
    EXPECT_EQ(grand->mark, mark_selected | mark_ram);
    const sim::StoredObject* o = sim::store_find(inst.store, 80, 1, sim::ram_zone);
    ASSERT_NE(o, nullptr) << "the instrument holds it in RAM now";
}

// ---- failures

TEST_F(FrontEndTest, AnInstrumentObjectThatCannotBeRead) {
    obj_dir* e = select_on_instrument(80, 12);
    ASSERT_NE(e, nullptr);
    // Changed after the directory was loaded, so the entry is still selected but asks for an
    // object the instrument does not have.
    e->id = 99; // no such program
    EXPECT_EQ(front("LDT  "), -3);
    EXPECT_TRUE(shown("ERROR -getting obj from Expander -3"));
    EXPECT_TRUE(shown("Any key"));
}

TEST_F(FrontEndTest, AMemoryObjectLargerThanTheBuffer) {
    cache_set();
    info[6] = 5;
    obj_dir* e = add_selected(bank(94, 2), "User List");
    // The entry shares object_buffer with the image, so a size 40 bytes short of the whole buffer
    // is still too large. Just the recorded size changes; the image itself stays small.
    e->size = object_buffer_size - 40;
    EXPECT_EQ(front("LMT "), -4);
    EXPECT_TRUE(shown("FATAL ERROR -getting obj from memory -4"));
}

} // namespace
