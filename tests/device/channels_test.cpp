// The channel assignments: entry numbers into the program lists, the
// alternative entry, the caches and their slots, the four unassign modes,
// the re-selection of the channels, and the delete of a program that a
// channel selects, freed and tried again.
#include "panel_fixture.h"

#include "shell/slots.h"

namespace {

// Calls the lookup and the unassign modes as the program would, and counts the requests that reach
// the instrument, which shows whether a cache was used.
class ChannelTest : public PanelTest {
  protected:
    // Neither an entry number nor a channel can be -99, so a call that leaves its output alone can
    // be told from one that sets it.
    int16_t alt = -99;
    int16_t out = -99;

    // kind is plist_kind_lists for the type 94 lists, where n runs on over all lists, or else the
    // number of one type 71 list. With the negative host the tests expect alt to be 0; with 69
    // they expect an alternative entry. drop makes the lookup fetch its list again even if it is
    // held.
    int16_t lookup(int16_t kind, int16_t n, int16_t host = -69, bool drop = false) {
        return run_code([&] { return searchpl(kind, n, &alt, 0, host, device_info, drop); });
    }
    // A negative prog with ua_take_off puts back what the take-off before it changed. The engine
    // version is read from device_info, which some tests alter first.
    int16_t ua(int16_t mode, int16_t prog) {
        return run_code([&] { return unassign(0, 69, mode, prog, device_info, &out); });
    }
    size_t list_reads(int id) const { return requests_for(im_read_request, 94, id); }
    size_t master_reads() const { return requests_for(im_read_request, 66, 16); }
    size_t master_writes() const { return requests_for(im_create_request, 66, 16); }
};

} // namespace

TEST_F(ChannelTest, EntryNumbersOfTheType94Lists) {
    put_list(10, Bytes(100, 0));
    // The entries of a list made by put_list start at byte 26, so this is index 99 of list 10,
    // entry number 999.
    sim::store_find(inst.store, '^', 10, sim::ram_zone)->data[26 + 99] = 42;
    struct Case {
        int16_t n;
        int list;
        int16_t program;
    } cases[] = {
        {0, 1, 1}, {4, 1, 5}, {99, 1, 0}, {100, 2, 10}, {103, 2, 5}, {999, 10, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        inst.log.clear();
        // The first three cases share list 1; without the drop, the second and third would find it
        // held and read nothing.
        EXPECT_EQ(lookup(plist_kind_lists, c.n, -69, true), c.program) << hpc.screen();
        EXPECT_EQ(list_reads(c.list), 1u);
        EXPECT_EQ(alt, 0) << "look up only";
    }
}

TEST_F(ChannelTest, EntryNumbersOfTheMidiProgramList) {
    struct Case {
        int16_t n;
        int16_t program;
    } cases[] = {{1, 1}, {6, 10}, {8, 12}, {128, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(lookup(1, c.n), c.program);
    }
    EXPECT_EQ(requests_for(im_read_request, 71, 1), 1u) << "the list is kept";
}

TEST_F(ChannelTest, EntryBeyondTheListIsRefused) {
    // Three entries make 202 the last valid number of list 3; 203 is one past it, and 299 is still
    // list 3 but far beyond its end.
    put_list(3, Bytes{7, 8, 9});
    struct Case {
        // The type 71 list ends at entry 128 and has no entry 0, which would be index -1.
        int16_t kind, n;
    } cases[] = {{plist_kind_lists, 203}, {plist_kind_lists, 299}, {1, 129}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Cleared for each case, or the message of the case before would satisfy the check.
        pc::con_clrscr();
        EXPECT_EQ(lookup(c.kind, c.n), -31);
        EXPECT_TRUE(screen_has("program number too big")) << hpc.screen();
    }
    EXPECT_EQ(lookup(plist_kind_lists, 202), 9) << "the last index itself";
}

TEST_F(ChannelTest, NoSuchListMatchesNothing) {
    // Entry 450 belongs to list 5, which is not there in this test.
    EXPECT_EQ(lookup(plist_kind_lists, 450), -1);
    EXPECT_EQ(lookup(7, 3), -1) << "a type 71 list that is not there";
    EXPECT_EQ(lookup(plist_kind_lists, -5), -1) << "a negative entry names no list";
    EXPECT_TRUE(requests(im_read_request).empty()) << "nothing to read";
}

TEST_F(ChannelTest, AlternativeEntryIsTheFirstEmptyOneElseAnotherProgram) {
    // List 3 holds entries 200 to 203, list 4 starts at 300 and list 5 at 400.
    put_list(3, Bytes{7, 7, 8, 7});
    put_list(4, Bytes{0, 6, 6});
    put_list(5, Bytes{9, 9, 9});
    struct Case {
        int16_t n;
        int16_t program, alt;
    } cases[] = {
        {100, 10, 104}, // list 2: 10 11 12 5 0 ...
        {200, 7, 202},  // no empty entry: the first other program
        {202, 8, 200},  {301, 6, 300},
        {300, 0, 301}, // an empty entry itself: the next entry that differs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(lookup(plist_kind_lists, c.n, 69), c.program) << hpc.screen();
        EXPECT_EQ(alt, c.alt);
    }
    // Each entry of list 5 holds program 9, so there is nowhere to move a channel to, and the
    // lookup fails although the entry itself is valid.
    EXPECT_EQ(lookup(plist_kind_lists, 401, 69), -40);
    EXPECT_TRUE(screen_has("Error-All id #s same in Plist 5"));
}

TEST_F(ChannelTest, DirectoryAndListAreCachedUntilTheirSlotsGo) {
    EXPECT_EQ(lookup(plist_kind_lists, 100), 10);
    // Slot 1 says whether the held directory is valid; clearing it by hand further down forces a
    // new read.
    EXPECT_EQ(common('r', 1, 0), 1);
    EXPECT_EQ(lookup(plist_kind_lists, 101), 11);
    EXPECT_EQ(requests_for(im_dir_request, 94, 0), 1u);
    EXPECT_EQ(list_reads(2), 1u) << "the list held is used again";
    EXPECT_EQ(lookup(plist_kind_lists, 102, -69, true), 12);
    EXPECT_EQ(list_reads(2), 2u) << "the drop request fetches it afresh";
    common('w', 1, 0);
    EXPECT_EQ(lookup(plist_kind_lists, 103), 5);
    EXPECT_EQ(requests_for(im_dir_request, 94, 0), 2u);
    EXPECT_EQ(list_reads(2), 3u) << "a new directory forgets the list held";
    EXPECT_EQ(lookup(1, 6), 10);
    EXPECT_EQ(requests_for(im_dir_request, 71, 0), 1u) << "the other type's directory";
    // One directory is held at a time: the type 71 lookup displaced that of type 94, which is now
    // read a third time.
    EXPECT_EQ(lookup(plist_kind_lists, 100), 10);
    EXPECT_EQ(requests_for(im_dir_request, 94, 0), 3u);
}

TEST_F(ChannelTest, FailedDirectoryReadLeavesTheCacheInvalid) {
    inst.faults.drop_packets = 1000;
    hpc.keys("     ");
    EXPECT_EQ(lookup(plist_kind_lists, 100), -13);
    EXPECT_EQ(common('r', 1, 0), 0);
    // Slot and pointer both have to show that nothing is held, or the next lookup would search a
    // directory that was never read.
    EXPECT_EQ(channels.plist_dir_cache, nullptr);
    inst.faults.drop_packets = 0;
    // Lets what is left of the failed exchange run out before the next request goes on the wire.
    settle();
    EXPECT_EQ(lookup(plist_kind_lists, 100), 10) << hpc.screen();
}

TEST_F(ChannelTest, RxPMapAndTheMasterTableCache) {
    EXPECT_EQ(ua(ua_rx_map, 0), 1);
    // Slot 0 does for the Master Table what slot 1 does for the list directory.
    EXPECT_EQ(common('r', 0, 0), 1);
    EXPECT_EQ(ua(ua_rx_map, 0), 1);
    EXPECT_EQ(master_reads(), 1u);
    common('w', 0, 0);
    // Byte 17 is the value this mode returns; the change is seen only because slot 0 was cleared
    // before.
    master()[17] = 3;
    EXPECT_EQ(ua(ua_rx_map, 0), 3);
    EXPECT_EQ(master_reads(), 2u);
    // There is no mode 7, and that has an answer of its own, apart from -4 for a table that cannot
    // be had.
    EXPECT_EQ(ua(7, 0), -3);
}

TEST_F(ChannelTest, MasterTableThatCannotBeReadOrIsTooShort) {
    hpc.keys(" ");
    // With an empty store the instrument has no Master Table to send.
    sim::store_clear(inst.store);
    EXPECT_EQ(ua(ua_rx_map, 0), -4);
    EXPECT_TRUE(screen_has("Unassign Get Obj Stopped")) << hpc.screen();
    EXPECT_EQ(common('r', 0, 0), 0);
    Bytes shortened(100, 0);
    // The header is valid, type 66, id 16 and length 100, so the read itself succeeds and only the
    // length check can refuse it. The channel entries would start at byte 160.
    shortened[0] = 'B';
    shortened[1] = 16;
    shortened[3] = 100;
    sim::store_put(inst.store, 66, 16, sim::ram_zone, "Master Table", shortened);
    hpc.keys(" ");
    pc::con_clrscr();
    EXPECT_EQ(ua(ua_which_channel, 10), -4);
    EXPECT_TRUE(screen_has("Master Table of 100 bytes, too short!")) << hpc.screen();
}

TEST_F(ChannelTest, ListInUse) {
    // Entry 250 puts channel 5 into the list that covers 200 to 299.
    set_entry(5, 250);
    struct Case {
        uint8_t engine;
        int16_t first;
        int16_t answer;
    } cases[] = {{5, 0, 1}, {5, 100, 1}, {5, 200, 1}, {5, 300, 0}, {4, 0, 0}, {4, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        device_info[4] = c.engine;
        common('w', 0, 0);
        EXPECT_EQ(ua(ua_list_in_use, c.first), c.answer);
    }
}

TEST_F(ChannelTest, WhichChannelSelectsAProgram) {
    struct Case {
        uint8_t engine;
        int16_t prog;
        // The answer is what the channel holds: its entry number from engine 5, so program 10
        // gives 100, and the program id itself below, so it gives 10. Without a match it is -1 and
        // out stays untouched.
        int16_t answer, channel;
    } cases[] = {{5, 10, 100, 3}, {5, 2, 1, 2}, {5, 99, -1, -99}, {4, 10, 10, 3}, {4, 12, -1, -99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        device_info[4] = c.engine;
        common('w', 0, 0);
        out = -99;
        EXPECT_EQ(ua(ua_which_channel, c.prog), c.answer);
        EXPECT_EQ(out, c.channel);
    }
    EXPECT_EQ(master_writes(), 0u);
}

// Each scan's first lookup fetches its list afresh, channel 1's entry 0 too.
TEST_F(ChannelTest, EveryScanFetchesItsFirstListAfresh) {
    EXPECT_EQ(ua(ua_which_channel, 10), 100);
    EXPECT_EQ(ua(ua_which_channel, 10), 100);
    // Channels 1 and 2 both use list 1, and channel 3's match ends the scan, so each scan reads
    // list 1 once.
    EXPECT_EQ(list_reads(1), 2u);
}

TEST_F(ChannelTest, TakeOffMovesTheChannelToTheAlternativeAndPutsItBack) {
    set_entry(6, 7); // a channel that does not use the program
    hpc.keys("Y");
    EXPECT_EQ(ua(ua_take_off, 10), 1) << hpc.screen();
    EXPECT_TRUE(screen_has("Program ID 010 is assigned to Channel 03"));
    EXPECT_EQ(entry(3), 104) << "list 2's first empty entry";
    EXPECT_EQ(master_writes(), 1u);
    EXPECT_EQ(common('r', 0, 0), 0) << "the write makes the cache stale";
    set_entry(6, 55); // changed meanwhile: the put back restores the scan's entries
    // The entries come from the scan's own record, not from the instrument's present table, so
    // channel 6 returns to 7 and the 55 is lost.
    EXPECT_EQ(ua(ua_take_off, -10), 0);
    EXPECT_EQ(entry(3), 100);
    EXPECT_EQ(entry(6), 7);
    for (int c : {1, 2, 4, 16})
        EXPECT_EQ(entry(c), c == 2 ? 1 : 0) << c;
}

TEST_F(ChannelTest, TakeOffBelowEngine5ClearsTheProgramId) {
    device_info[4] = 4;
    hpc.keys("y");
    EXPECT_EQ(ua(ua_take_off, 10), 1);
    // Channel 3's id byte becomes 0; this engine needs no alternative entry from a list.
    EXPECT_EQ(master()[32 + 2], 0);
    EXPECT_EQ(entry(3), 100) << "entry numbers are not touched";
    EXPECT_EQ(ua(ua_take_off, -10), 0);
    EXPECT_EQ(master()[32 + 2], 10);
}

// Refused at channel 3 after channel 1 was confirmed: nothing is written and
// the next call reads the Master Table again.
TEST_F(ChannelTest, RefusalAfterAConfirmationWritesNothing) {
    // Channel 1 now selects program 10 as well, so the scan asks about it before it comes to
    // channel 3.
    set_entry(1, 100);
    for (const char* keys : {"YN", "Y\x1b"}) {
        SCOPED_TRACE(keys);
        inst.log.clear();
        common('w', 0, 0);
        hpc.keys(keys);
        EXPECT_EQ(ua(ua_take_off, 10), -1);
        EXPECT_EQ(master_writes(), 0u);
        EXPECT_EQ(entry(1), 100);
        // Slot 0 must be 0, so that the change confirmed for channel 1 but never written is not
        // taken for the instrument's state.
        EXPECT_EQ(common('r', 0, 0), 0);
        EXPECT_EQ(ua(ua_rx_map, 0), 1);
        // One read for the refused scan and one for the call after it.
        EXPECT_EQ(master_reads(), 2u);
    }
}

TEST_F(ChannelTest, TakeOffOfAProgramNoChannelSelects) {
    // -2 means that no channel selects the program; a refusal by the operator gives -1.
    EXPECT_EQ(ua(ua_take_off, 99), -2);
    EXPECT_EQ(master_writes(), 0u);
}

// The write and delete follow-ups reach the re-selection: its manual choice
// waits for a key and sends nothing; the automatic one brings the
// instrument to Play mode and presses F, U and D for each channel.
TEST_F(ChannelTest, ReselectionManualOrAutomatic) {
    hpc.keys("m ");
    EXPECT_EQ(run_code([&] { return dochprg_up_down(0, device_info); }), 1);
    EXPECT_TRUE(screen_has("DO SOFT RESET Then..."));
    EXPECT_EQ(hpc.keys_left(), 1) << "the key after \"Any Key\" and the held one";
    EXPECT_TRUE(buttons().empty());
    hpc.keys("A");
    EXPECT_EQ(run_code([&] { return dochprg_up_down(0, device_info); }), 0);
    std::vector<int> want = {18, 19, 16}; // display_play: F, R, then P from the EDIT menu
    // Three presses for each of 16 channels follow the three that lead to Play mode, 51 in all.
    for (int c = 0; c < 16; c++)
        want.insert(want.end(), {18, 21, 22});
    settle(); // the last press is still on the wire
    EXPECT_EQ(buttons(), want);
    EXPECT_TRUE(screen_has("Wait - Updating 16 Channels................"));
    EXPECT_EQ(inst.panel.page, sim::PanelPage::play);
}

TEST_F(ChannelTest, WritesThatNeedTheChannelsSelectedAgain) {
    struct Case {
        const char* what;
        uint8_t type, id;
        bool reselect;
    } cases[] = {
        {"a list channel 3 plays from", '^', 2, true},
        {"a list no channel uses", '^', 4, false},
        {"a new program a channel selects", 'P', 20, true},
        {"a new program no channel selects", 'P', 21, false},
    };
    // Entry 104, index 4 of list 2, now holds program 20, and channel 5 is set to that entry.
    // Program 20 is thus selected before it exists.
    sim::store_find(inst.store, '^', 2, sim::ram_zone)->data[26 + 4] = 20;
    set_entry(5, 104);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::con_clrscr();
        // Program 10's image serves as the data of both new programs; only the id given to put_ob
        // differs.
        Bytes d = c.type == '^' ? image('^', 2) : image('P', 10);
        // Keys are queued only where the question is expected; in the other cases they would be
        // left over and spoil the count below.
        if (c.reselect) hpc.keys("M ");
        EXPECT_EQ(run_code([&] {
                      return put_ob(&device_id, 69, d.data(), int16_t(d.size()), c.type, c.id,
                                    device_info);
                  }),
                  0);
        EXPECT_EQ(screen_has("DO SOFT RESET"), c.reselect) << hpc.screen();
        EXPECT_EQ(hpc.keys_left(), 1) << "the held key only";
    }
}

// Program 10 is channel 3's, so the instrument keeps it; the operator lets
// channel 3 go, the program goes on the second try and channel 3 is put back.
TEST_F(ChannelTest, ProgramFreedFromItsChannelIsDeletedOnTheSecondTry) {
    // Set beforehand, so that the 0 read at the end shows that the delete cleared this slot.
    common('w', 10 + 10, 1);
    // One answer is enough, as channel 3 is the only one that selects program 10.
    hpc.keys("Y");
    EXPECT_EQ(run_code([&] { return del_ob(0, 69, 80, 10, device_info); }), 0) << hpc.screen();
    EXPECT_EQ(sim::store_answer(inst.store, 80, 10), nullptr);
    // The first request is refused because of channel 3, the second succeeds.
    EXPECT_EQ(requests_for(im_delete_request, 80, 10), 2u);
    EXPECT_EQ(master_writes(), 2u) << "taken off, then put back";
    EXPECT_EQ(entry(3), 100);
    EXPECT_EQ(common('r', 10 + 10, 0), 0);
    EXPECT_EQ(delete_state.delete_retry_active, 0);
    EXPECT_FALSE(screen_has("NOT DELETED"));
}

TEST_F(ChannelTest, ProgramKeptWhenTheOperatorKeepsItsChannel) {
    hpc.keys("N");
    EXPECT_EQ(run_code([&] { return del_ob(0, 69, 80, 10, device_info); }), -1);
    EXPECT_TRUE(screen_has("Object  Type 80  ID 10  NOT DELETED")) << hpc.screen();
    EXPECT_FALSE(screen_has("Set All Channels")) << "no hints for a refusal";
    // Without the operator's consent there is no second try.
    EXPECT_EQ(requests_for(im_delete_request, 80, 10), 1u);
    EXPECT_EQ(master_writes(), 0u);
    EXPECT_NE(sim::store_answer(inst.store, 80, 10), nullptr);
}
