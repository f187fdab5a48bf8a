// Directory requests inside an open transfer: collecting by zone into a
// chain, listing on the screen with its pages, the program slots, and the
// directory load over the default bank.
#include <algorithm>

#include "object_fixture.h"

#include "harness/headless_pc.h"
#include "shell/alloc_log.h"
#include "shell/slots.h"

namespace {

// Directory requests are judged here by the chain they leave, the text on the screen, the program
// slots and the reply status. request() makes one request inside a transfer of its own and hands
// back copies of what was collected, while read_directory is called bare, because it opens and
// closes the transfer itself. The parameter table, the fault counters and the service hook are
// shared state, so a test that changes them puts them back before it ends.
class DirectoryTest : public ObjectTest {
  protected:
    uint8_t reply[dir_reply_size] = {};
    // Goes in as the size of the reply buffer and comes back as the outcome: 0 after entries were
    // collected, unchanged when the directory was empty.
    int16_t status = dir_reply_size;

    // One type's directory collected (negative type) or listed in a transfer of its own.
    std::vector<obj_dir> request(int16_t type, int32_t filter, char progress = 'n') {
        std::vector<obj_dir> got;
        // The head link exists before the request, so the caller holds the chain whatever gets
        // appended. A listing is passed no chain, and the returned vector is then empty.
        chain_link* first = chain_extend(nullptr);
        status = dir_reply_size;
        // The progress choice is handed over in the first byte of the reply buffer: 'y' draws the
        // marks, 'n' leaves them out.
        reply[0] = static_cast<uint8_t>(progress);
        run_code([&] {
            int16_t rc = xfer_setup(0, 69, 256);
            // A transfer that did not open is neither used nor closed.
            if (rc != 0) return rc;
            req_dr(type, filter, reply, &status, type < 0 ? first : nullptr);
            return xfer_close();
        });
        // A link without data ends the walk, so a head that was never filled gives an empty
        // vector. The entries are copied out before dechain gives the chain up.
        for (chain_link* l = first; l && l->data; l = l->next)
            got.push_back(*static_cast<obj_dir*>(l->data));
        dechain(first);
        return got;
    }
    std::vector<int> ids(const std::vector<obj_dir>& v) {
        std::vector<int> out;
        for (const obj_dir& e : v)
            out.push_back(e.id);
        return out;
    }
};

} // namespace

TEST_F(DirectoryTest, CollectsTheFiltersZoneInIdOrder) {
    struct Case {
        int32_t filter;
        std::vector<int> ids;
        std::string marks;
    } cases[] = {
        {ram_marker, {5, 10, 11, 12}, "****"},
        {all_zones_filter, {1, 2, 3, 4, 5, 10, 11, 12}, ">>>>****"},
        {int32_t(sim::rom_zone), {1, 2, 3, 4}, ">>>>"}, // Mode holding a zone itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Slot 10 + id belongs to a program, so 11 to 265 covers ids 1 to 255. Clearing them for
        // each case proves that a 1 read later was set by this request.
        for (int16_t slot = 11; slot <= 265; slot++)
            common('w', slot, 0);
        auto got = request(-80, c.filter);
        EXPECT_EQ(ids(got), c.ids);
        std::string marks;
        for (const obj_dir& e : got)
            marks += char(e.mark);
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(status, c.ids.empty() ? dir_reply_size : 0);
        // every program listed sets its slot, collected or not
        for (int id : {1, 2, 3, 4, 5, 10, 11, 12})
            EXPECT_EQ(common('r', int16_t(10 + id), 0), 1) << id;
        // Program 6 is not in the store, so slot 16 must still hold the 0 written above.
        EXPECT_EQ(common('r', 10 + 6, 0), 0);
    }
}

TEST_F(DirectoryTest, CollectedEntriesCarryTheReply) {
    auto got = request(-80, ram_marker);
    ASSERT_FALSE(got.empty());
    const obj_dir& e = got[1]; // program 10
    // The request asked for -80, but the sign only selects collecting: the entry carries the plain
    // type.
    EXPECT_EQ(e.type, 80);
    EXPECT_EQ(e.id, 10);
    EXPECT_EQ(e.size, int32_t(image(80, 10).size()));
    EXPECT_EQ(e.zone, uint32_t(ram_marker));
    EXPECT_EQ(std::string(e.name), "Bright Piano");
    EXPECT_EQ(e.term, 0);
    EXPECT_EQ(e.data, nullptr);
    auto mt = request(-66, all_zones_filter);
    ASSERT_EQ(mt.size(), 1u);
    EXPECT_EQ(std::string(mt[0].name), "Master Table");
}

TEST_F(DirectoryTest, EmptyDirectoryAppendsNothingAndLeavesStatus) {
    auto got = request(-81, all_zones_filter);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(status, dir_reply_size);
}

TEST_F(DirectoryTest, ProgressMarksWhenAsked) {
    // These ids sort after the RAM programs. Programs 1 to 4 are passed first, then come four
    // stars, then program 20 is the fifth one passed and 25 the tenth, each giving a dot.
    for (int id = 20; id < 30; id++)
        sim::store_put(inst.store, 80, uint8_t(id), sim::rom_zone, "Rom", Bytes(20, 'P'));
    request(-80, ram_marker, 'y');
    // four RAM programs collected, fourteen ROM ones passed: a dot for every fifth
    EXPECT_TRUE(screen_has("**..")) << hpc.screen();
    EXPECT_TRUE(screen_has("*")) << hpc.screen();
    // the entry that ends the list is one more not collected: the fifteenth
    const std::string shown = hpc.screen();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), 3) << shown;
    // The marks of the first request would otherwise still be found on the screen.
    pc::con_clrscr();
    request(-80, ram_marker, 'n');
    EXPECT_FALSE(screen_has("**"));
}

TEST_F(DirectoryTest, ListingShowsEveryEntryAndTheEnd) {
    // Answers the prompt below the finished list.
    hpc.keys(" ");
    request(80, ram_marker);
    EXPECT_TRUE(screen_has("TYPE     ID-#   SIZE       ZONE       NAME"));
    char line[100];
    // The zone column is decimal: 1347567949 is 0x5052414D.
    std::snprintf(line, sizeof line, "*Pr[80]   10  %6ld   1347567949      Bright Piano",
                  long(image(80, 10).size()));
    EXPECT_TRUE(screen_has(line)) << hpc.screen();
    EXPECT_TRUE(screen_has(">Pr[80]    1")) << "ROM entries are listed too";
    EXPECT_TRUE(screen_has("Pr[80]    0       0            0"))
        << "and the entry that ends the list";
    EXPECT_TRUE(screen_has("DONE!         PRESS ANY KEY FOR MENU"));
}

TEST_F(DirectoryTest, ListingOf45EntriesPausesTwice) {
    // Emptying the store leaves just the programs put here, so the page stops depend on this count
    // alone.
    sim::store_clear(inst.store);
    for (int id = 1; id <= 45; id++)
        sim::store_put(inst.store, 80, uint8_t(id), sim::ram_zone, "P", Bytes(20, 'P'));
    hpc.keys("   ");
    request(80, ram_marker);
    EXPECT_EQ(hpc.keys_left(), 1) << "two page keys and the last taken; the held key waits";
    EXPECT_EQ(pc::screen_bells(), 0);
}

TEST_F(DirectoryTest, EscAtThePageKeyStopsTheListing) {
    sim::store_clear(inst.store);
    for (int id = 1; id <= 30; id++)
        sim::store_put(inst.store, 80, uint8_t(id), sim::ram_zone, "P", Bytes(20, 'P'));
    hpc.keys("\x1b ");
    request(80, ram_marker);
    EXPECT_TRUE(screen_has("OPERATOR ABORT"));
    // Program 25 lies beyond the first page stop, so its row must be missing once Esc has answered
    // that stop.
    EXPECT_FALSE(screen_has("Pr[80]   25"));
}

TEST_F(DirectoryTest, LoadOfTheBankByTheTypeRows) {
    dir_request req{&param_table[type_row], 0, 69, 256, ram_marker};
    chain_link* root = nullptr;
    run_code([&] {
        root = read_directory(&req, dir_reply_size);
        return 0;
    });
    ASSERT_NE(root, nullptr) << hpc.screen();
    std::vector<std::pair<int, int>> got;
    // Unlike in request(), data is not tested here: a loaded chain has an entry in each link, with
    // no empty one at its end.
    for (chain_link* l = root; l; l = l->next)
        got.emplace_back(static_cast<obj_dir*>(l->data)->type, static_cast<obj_dir*>(l->data)->id);
    // the enabled rows in table order: 66, 71, 75, 77, 80, 78, 91, 92, 94, 95
    std::vector<std::pair<int, int>> want = {{66, 16}, {71, 1},  {77, 1}, {80, 5}, {80, 10},
                                             {80, 11}, {80, 12}, {91, 1}, {92, 1}, {94, 2}};
    // Rows 75, 78 and 95 find nothing in the zone and leave no link behind. Where a row finds
    // several objects, as 80 does, they stand in id order.
    EXPECT_EQ(got, want);
    dechain(root);
    EXPECT_EQ(xfer.xfer_buffer, nullptr);
}

TEST_F(DirectoryTest, LoadWithNothingInTheZoneGivesNull) {
    dir_request req{&param_table[type_row], 0, 69, 256, 12345};
    // A value that is not null to begin with, so the null seen below must come from the call. It
    // is never dereferenced.
    chain_link* root = reinterpret_cast<chain_link*>(1);
    run_code([&] {
        root = read_directory(&req, dir_reply_size);
        return 0;
    });
    EXPECT_EQ(root, nullptr);
}

// A load that finds nothing to ask still opens and closes its transfer; one
// whose later request fails keeps none of what the earlier ones found.
TEST_F(DirectoryTest, LoadWithoutRowsOrWithAFailingRequestGivesNull) {
    // Static because the hook is a plain function without captures: a local struct may use the
    // static variables of the function around it, but not its other locals.
    static sim::Instrument* watched;
    struct FailPrograms {
        static void hook() {
            // Remembers how far the log was examined, so each message is looked at once. A log
            // shorter than that was cleared, and the count starts again.
            static size_t seen;
            if (watched->log.size() < seen) seen = 0;
            for (; seen < watched->log.size(); ++seen) {
                const sim::LoggedMessage& m = watched->log[seen];
                // Byte 1 of a request is 0 for a directory request and byte 2 is the object type.
                // By the time type 80 is asked for, rows 66, 71 and 77 have already found entries,
                // which the load then has to drop.
                if (m.kind == sim::MsgKind::packet && m.payload.size() > 2 && m.payload[1] == 0 &&
                    m.payload[2] == 80)
                    watched->faults.wrong_type = 8;
            }
        }
    };
    watched = &inst;
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "every row disabled" : "the program request fails");
        // The first pass sets the rows to 0, and the second needs them enabled again.
        params_reset();
        // A value of 0 disables a row, and the row whose min is 0 ends the table.
        if (disabled)
            for (int16_t r = type_row; param_table[r].min != 0; ++r)
                param_table[r].value = 0;
        else
            pc::add_service_hook(FailPrograms::hook);
        // The sync looked for below must come from this load and not from an earlier transfer.
        inst.log.clear();
        hpc.keys("    ");
        dir_request req{&param_table[type_row], 0, 69, 256, ram_marker};
        chain_link* root = reinterpret_cast<chain_link*>(1);
        run_code([&] {
            root = read_directory(&req, dir_reply_size);
            return 0;
        });
        pc::remove_service_hook(FailPrograms::hook);
        // Wrong replies still left in the counter would spoil the next pass.
        inst.faults = sim::Faults{};
        EXPECT_EQ(root, nullptr) << hpc.screen();
        EXPECT_FALSE(received(sim::MsgKind::sync).empty()) << "the transfer was opened";
        EXPECT_EQ(xfer.xfer_buffer, nullptr) << "and closed";
        // Drops the keys that no prompt took, as they would answer prompts of the next pass.
        pc::script_clear();
        settle();
    }
    params_reset();
}

// Without an instrument the transfer cannot open: the load gives nothing and
// keeps nothing.
TEST(DirectoryLoad, WithoutAnInstrumentGivesNothingAndKeepsNothing) {
    // The variable does not get in the way of the namespace pc, since a name before :: is looked
    // up among namespaces and types only.
    harness::HeadlessPc pc;
    pc.reset();
    chain_reset();
    alloc_log_reset();
    pc::con_window(1, 1, 80, 25);
    pc::con_clrscr();
    params_reset();
    dir_request req = {&param_table[type_row], 0, 69, 256, ram_marker};
    // Taken after the resets, so any difference at the end was left by the load.
    uint32_t used = harness::near_bytes_used();
    // More keys than the failure needs, so the test does not depend on how many prompts appear.
    for (int i = 0; i < 20; i++)
        pc.key('x');
    chain_link* root = reinterpret_cast<chain_link*>(1);
    pc.run([&] { root = read_directory(&req, dir_reply_size); });
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(pc.screen_has("In inpchain any key")) << pc.screen();
    EXPECT_EQ(harness::near_bytes_used(), used);
}
