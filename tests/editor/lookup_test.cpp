// Object and sub-record lookup: directory entries by type and id, record
// sizes inside program objects, the walk to an embedded record, fetches from
// the memory list and from the simulated instrument with their buffers held
// and released in nested order, and the lookup's own chain cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/device_fixture.h"
#include "editor/editor_fields.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "harness/headless_pc.h"
#include "objects/objstore.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/memory.h"
#include "shell/chain.h"
#include "shell/params.h"
#include "shell/window.h"
#include "sim/store.h"

using namespace edtest;

namespace {

// Every screen shown during a run, so that a message its window took away
// again can still be found.
std::vector<std::string> screens;

// Runs as a service hook while a body executes and joins the console rows, one per line, into a
// single string. An unchanged screen is not stored twice in a row, so waiting for a key adds
// nothing, while a pop-up that opens and closes leaves its own copy behind.
void watch() {
    std::string s;
    for (int r = 1; r <= pc::screen_rows; ++r)
        s += pc::con_row_text(r) + '\n';
    if (screens.empty() || screens.back() != s) screens.push_back(std::move(s));
}

// Looks through the recorded screens, not just the current one. Rows are joined by newlines, so a
// text that wraps onto a second row is not found.
bool shown(const std::string& text) {
    for (const std::string& s : screens)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// Shared start of the lookup tests: the toolkit and the store at rest, a
// window open at level 1, the lookup's next free level 2.
void fresh_lookup() {
    // The resets come before the windows open, since win_on builds on the state they clear. The
    // recorded screens go too, so a message from an earlier test cannot satisfy shown().
    params_reset();
    window_reset();
    chain_reset();
    lookup_reset();
    screens.clear();
    win_on(1, 1, 1, 80, 25, 7, 0);
    // The first pop-up above it moves its saved text to the far heap: from
    // here on the near heap's free space tells what a fetch holds.
    win_on(2, 30, 20, 80, 25, 7, 0);
    win_off(2);
}

// A program: its own record "Piano", a layer, two ASR records.
Bytes small_program() {
    // The resulting offsets are what the walk tests compare against: program record at 0, layer at
    // 22, ASR 1 at 62, ASR 2 at 70, end at 78. Changing a name's length moves everything behind
    // it.
    Bytes d;
    add_named(d, 'P', 7, 16, "Piano");  // 16 + 6 = 22
    add_named(d, 'Q', 1, 32, "Layer1"); // 32 + 8 = 40, ends at 62
    add_fixed(d, 'R', 1, 8);
    add_fixed(d, 'R', 2, 8);
    seal(d);
    return d;
}

// Fixture for lookups in memory. Each successful fetch stays on the lookup's stack until a
// matching release(); a fetch that returned null leaves nothing to release.
class LookupTest : public ::testing::Test {
  protected:
    harness::HeadlessPc hpc;
    // Handed to get_n_oh by address. A lookup may raise it for a message window but must bring it
    // back to 2, which fetch() checks after each call.
    int16_t level = 2;
    chain_link* root = nullptr;

    void SetUp() override {
        fresh_lookup();
        objstore_reset();
        ASSERT_NE(open_object_buffer(), nullptr);
    }
    void TearDown() override {
        pc::remove_service_hook(watch);
        objstore_reset();
        window_reset();
    }
    // Runs the body with the screens recorded; it must return.
    void run(const std::function<void()>& body) {
        // The hook is in place only while the body runs. The extra watch() afterwards catches what
        // was drawn after the last service call, and the check on the result tells a body that
        // returned from one that was ended early.
        pc::add_service_hook(watch);
        int how = hpc.run(body);
        watch();
        pc::remove_service_hook(watch);
        EXPECT_EQ(how, harness::HeadlessPc::returned) << hpc.end_reason() << "\n" << hpc.screen();
    }
    // With data given, the record is sought inside that program image; with null data and source
    // 0, in the list at root.
    uint8_t* fetch(int16_t type, int16_t id, uint8_t* data, int16_t source = 0) {
        uint8_t* r = nullptr;
        run([&] { r = get_n_oh(&level, type, id, -1, source, param_table, root, data, nullptr); });
        EXPECT_EQ(level, 2) << "the lookup's window is closed again";
        return r;
    }
    // Ends the latest fetch still open: release_fetch takes the place of a type, and the id is of
    // no account. The call itself returns null.
    void release() {
        EXPECT_EQ(get_n_oh(&level, release_fetch, 0, -1, 0, param_table, root, nullptr, nullptr),
                  nullptr);
    }
    void add(int type, int id, int size, const char* name) {
        ASSERT_EQ(add_memory_object(&root, type, id, size, name), 0);
    }
    // Counts from 0 at the root and does not check for the end, so n must be below the number of
    // objects added.
    obj_dir* entry(int n) {
        chain_link* l = root;
        while (n-- > 0)
            l = l->next;
        return entry_of(l);
    }
};

// ---- find_type_id ----

TEST_F(LookupTest, FindTypeIdTakesTheFirstMatch) {
    EXPECT_EQ(find_type_id(nullptr, 80, 1), nullptr);
    add(80, 1, 32, "One");
    add(94, 2, 32, "List");
    add(80, 2, 32, "Two");
    add(80, 2, 32, "Two again");
    // Entries 2 and 3 are both type 80, id 2; the earlier one wins.
    EXPECT_EQ(find_type_id(root, 80, 2), entry(2));
    EXPECT_EQ(find_type_id(root, 94, 2), entry(1));
    // Type and id must match in the same entry: 94 exists only with id 2, and id 1 only with type
    // 80.
    EXPECT_EQ(find_type_id(root, 94, 1), nullptr);
    EXPECT_EQ(find_type_id(root, 81, 1), nullptr);
    // A node without data ends the search.
    void* kept = root->next->data;
    // The entry sought lies behind the emptied node, so null here shows that the search ended
    // there and did not skip over it.
    root->next->data = nullptr;
    EXPECT_EQ(find_type_id(root, 80, 2), nullptr);
    root->next->data = kept;
}

// ---- search80 ----

struct SizeCase {
    const char* what;
    Bytes record;
    int16_t size;
};

Bytes named(uint8_t letter, size_t name_at, const std::string& name) {
    Bytes d;
    add_named(d, letter, 1, name_at, name);
    return d;
}

// The buffer is 20 bytes whatever the word claims, so a case such as 192 works only because the
// size is taken from the word and the record's body is left unread.
Bytes with_word(uint8_t letter, unsigned word) {
    Bytes d(20, 0);
    d[0] = letter;
    put_word(d, 2, word);
    return d;
}

class Search80Test : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Search80Test, SizeByRecordLetter) {
    const SizeCase& c = GetParam();
    // Starts at a value no case expects, so a size that was never set shows up as a failure.
    int16_t size = -1;
    EXPECT_EQ(search80(2, c.record.data(), param_table, &size), 0);
    EXPECT_EQ(size, c.size) << c.what;
}

// Sizes come about in three ways. 'B' and 'T' use their length word. 'P' and 'Q' add the name and
// its zero to the name's offset and round up to even: "Bass" gives 16 + 4 + 1 = 21, so 22, while
// "Layer12" gives 32 + 7 + 1 = 40 with no rounding. The remaining letters have fixed sizes, and
// their word of 0 is ignored.
INSTANTIATE_TEST_SUITE_P(Letters, Search80Test,
                         ::testing::Values(SizeCase{"Master Table", with_word('B', 192), 192},
                                           SizeCase{"ENV", with_word('T', 12), 12},
                                           SizeCase{"program, name 5", named('P', 16, "Piano"), 22},
                                           SizeCase{"program, name 4", named('P', 16, "Bass"), 22},
                                           SizeCase{"program, no name", named('P', 16, ""), 18},
                                           SizeCase{"layer, name 6", named('Q', 32, "Layer1"), 40},
                                           SizeCase{"layer, name 7", named('Q', 32, "Layer12"), 40},
                                           SizeCase{"ASR", with_word('R', 0), 8},
                                           SizeCase{"LFO", with_word('S', 0), 8},
                                           SizeCase{"EFX", with_word('U', 0), 16},
                                           SizeCase{"INV/NEG", with_word('V', 0), 8},
                                           SizeCase{"MXR", with_word('W', 0), 8}));

class Search80Screen : public LookupTest {};

TEST_F(Search80Screen, ALetterThatLeadsNoRecordIsReported) {
    // The message gives the letter as a number: 'X' is 88.
    Bytes rec = with_word('X', 0);
    int16_t size = -1;
    hpc.keys(" ");
    run([&] { search80(level, rec.data(), param_table, &size); });
    // The size is set to 0, not left at -1, so a caller can tell that there is no record to step
    // over.
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(shown("Program Object error 1 - Object ty 88"));
    EXPECT_EQ(hpc.keys_left(), 0);
}

// The image size goes in as the last argument. A result above 20 puts the next record beyond the
// image, which is how a walk can tell that it has to stop.
TEST_F(Search80Screen, ANameRunningToTheEndOfTheImageReachesPastIt) {
    Bytes rec(20, 'a'); // a program record with no zero after its name
    rec[0] = 'P';
    int16_t size = 0;
    search80(level, rec.data(), param_table, &size, int32_t(rec.size()));
    EXPECT_GT(size, int16_t(rec.size()));
}

// ---- get_n_oh: records embedded in a program ----

TEST_F(LookupTest, WalkStartsAfterTheProgramsOwnRecord) {
    // The layer is found at 22, the size of the program's own record: 16 + 5 + 1.
    Bytes p = small_program();
    EXPECT_EQ(fetch('Q', 1, p.data()), p.data() + 22);
    release();
    EXPECT_EQ(fetch('R', 1, p.data()), p.data() + 62);
    release();
    // Two records of one letter: the id tells them apart.
    EXPECT_EQ(fetch('R', 2, p.data()), p.data() + 70);
    release();
    EXPECT_EQ(lookup_state.fetch_count, 0);
    EXPECT_TRUE(screens.empty() || !shown("error"));
}

TEST_F(LookupTest, ARecordNotInTheProgramIsNullWithoutAMessage) {
    Bytes p = small_program();
    // This key is bait: if the lookup waited on a message, it would be used up and keys_left()
    // would drop to 0.
    hpc.keys(" ");
    // Two ways to miss: the letter 'R' is there but not with id 3, and no 'S' record exists at
    // all.
    EXPECT_EQ(fetch('R', 3, p.data()), nullptr);
    EXPECT_EQ(fetch('S', 1, p.data()), nullptr);
    EXPECT_EQ(hpc.keys_left(), 1) << "no key is awaited";
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(LookupTest, TheWalkStopsAtTheEndOfTheObject) {
    // The program's length word stops short of the last record, and the
    // image ends there too: nothing past it is read.
    Bytes p = small_program();
    // The record at 70 is still in the buffer here, so only the length word can hide it. After the
    // resize below, the bytes are gone as well.
    put_word(p, 2, 70);
    EXPECT_EQ(fetch('R', 2, p.data()), nullptr);
    p.resize(70);
    EXPECT_EQ(fetch('R', 2, p.data()), nullptr);
    // A record that ends exactly at the limit still counts: ASR 1 covers 62 to 69 and the object
    // ends at 70.
    EXPECT_EQ(fetch('R', 1, p.data()), p.data() + 62);
    release();
}

// The top object the front end names holds fewer bytes than its length word
// says: the walk ends with the bytes held, not with the word.
TEST_F(LookupTest, TheWalkOfATopObjectEndsWithTheBytesItHolds) {
    // The top image belongs to the lister's state, which fresh_lookup() does not reset.
    lister_reset();
    Bytes p = small_program(); // its word says 78, the last record at 70
    list_top_image(p.data(), 70);
    EXPECT_EQ(fetch('R', 2, p.data()), nullptr);
    EXPECT_EQ(fetch('R', 1, p.data()), p.data() + 62);
    release();
    // The image is a local of this test, so the lister must let go of its address before it is
    // destroyed.
    list_top_image(nullptr, 0);
}

TEST_F(LookupTest, TheWalkEndsAt2000Bytes) {
    Bytes p;
    add_named(p, 'P', 1, 16, "Long");
    // Starting at 22, 124 records of 16 bytes bring the size to 2006. The 'R' record therefore
    // starts past 2000, yet inside the sealed length, so only the walk's own limit can keep it
    // from being found.
    while (p.size() < 2000)
        add_fixed(p, 'U', 1, 16);
    add_fixed(p, 'R', 9, 8);
    seal(p);
    EXPECT_EQ(fetch('R', 9, p.data()), nullptr);
    // All the 'U' records share id 1; the first one, right behind the program's record, is
    // returned.
    EXPECT_EQ(fetch('U', 1, p.data()), p.data() + 22);
    release();
}

TEST_F(LookupTest, AByteThatIsNoRecordLetterStopsTheWalkAfterTwoKeys) {
    Bytes p = small_program();
    // Overwrites the letter of ASR 1. The record sought lies behind it at 70, and without a known
    // size for the damaged one the walk cannot get there.
    p[62] = 0x01;
    hpc.keys("  x");
    EXPECT_EQ(fetch('R', 2, p.data()), nullptr);
    EXPECT_TRUE(shown("Program Object error 1 - Object ty 1"));
    // Three keys were queued and the "x" is left, so exactly two were taken.
    EXPECT_EQ(hpc.keys_left(), 1);
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(LookupTest, ALengthWordOfZeroOrBelowStopsTheWalk) {
    // As a signed 16-bit number 0xFFF0 is -16. A step of 0 would keep the walk on the same record
    // for good, and a negative one would send it backwards.
    for (unsigned word : {0u, 0xFFF0u}) {
        Bytes p;
        add_named(p, 'P', 1, 16, "Env");
        size_t env = p.size();
        add_fixed(p, 'T', 1, 12);
        // Replaces the length of the 'T' record only; the program's own length is still sealed
        // correctly, so the walk does reach this record.
        put_word(p, env + 2, word);
        add_fixed(p, 'R', 1, 8);
        seal(p);
        hpc.keys(" ");
        EXPECT_EQ(fetch('R', 1, p.data()), nullptr) << word;
        EXPECT_EQ(hpc.keys_left(), 0) << word;
    }
}

TEST_F(LookupTest, ARecordInsideAFetchedRecordIsFoundWithinTheProgram) {
    Bytes p = small_program();
    uint8_t* layer = fetch('Q', 1, p.data());
    ASSERT_EQ(layer, p.data() + 22);
    // The layer spans 22 to 61, but the record found is at 70. The search is bounded by the
    // program that the layer was fetched from, not by the layer itself.
    EXPECT_EQ(fetch('R', 2, layer), p.data() + 70);
    EXPECT_EQ(lookup_state.fetch_count, 2);
    release();
    release();
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

// ---- get_n_oh: the memory list ----

TEST_F(LookupTest, AMemoryObjectIsEditedInPlaceAndItsBufferHeldUntilRelease) {
    add(80, 1, 40, "One");
    add(92, 1, 60, "Setup");
    // Measured after the objects are added, so the difference below is the fetch's buffer alone.
    uint32_t before = pc::near_free_space();
    uint8_t* d = fetch(92, 1, nullptr);
    // The pointer is the directory entry's own data, so an edit through it changes the object in
    // the list directly, although a buffer is held as well.
    EXPECT_EQ(d, entry(1)->data);
    EXPECT_LT(pc::near_free_space(), before);
    ASSERT_EQ(lookup_state.fetch_count, 1);
    EXPECT_EQ(lookup_state.fetches[0].held, 1);
    release();
    EXPECT_EQ(pc::near_free_space(), before);
}

TEST_F(LookupTest, NotInMemory) {
    add(80, 1, 40, "One");
    uint32_t before = pc::near_free_space();
    hpc.keys(" ");
    EXPECT_EQ(fetch(80, 9, nullptr), nullptr);
    EXPECT_TRUE(shown("Object 80 ID 9 Not in Memory"));
    EXPECT_TRUE(shown("Any key!"));
    EXPECT_EQ(hpc.keys_left(), 0);
    // A failed fetch gives back its buffer itself; calling release() here would be one too many.
    EXPECT_EQ(pc::near_free_space(), before);
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

// Only the object sought is copied into the 2000-byte buffer: a large one
// before it does not stop the walk, a target too large for it does.
TEST_F(LookupTest, OnlyATargetTooLargeForTheBufferStopsAMemoryFetch) {
    // 3000 bytes exceed the 2000-byte buffer, and this object stands first, so the search for id 2
    // has to pass it.
    add(80, 1, 3000, "Huge");
    add(80, 2, 40, "Small");
    uint8_t* d = fetch(80, 2, nullptr);
    EXPECT_EQ(d, entry(1)->data);
    EXPECT_FALSE(shown("too large for buffer"));
    EXPECT_FALSE(shown("Get Mem Object Error"));
    release();
    uint32_t before = pc::near_free_space();
    hpc.keys(" ");
    EXPECT_EQ(fetch(80, 1, nullptr), nullptr);
    EXPECT_TRUE(shown("object size of 3000 is too large for buffer"));
    EXPECT_TRUE(shown("Get Mem Object Error"));
    EXPECT_TRUE(shown("type 80,  id 1  - Any key!"));
    EXPECT_EQ(pc::near_free_space(), before);
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(LookupTest, NoMemoryForTheBuffer) {
    add(80, 1, 40, "One");
    // Set only after the object is in the list, so that the fetch's buffer is what fails to be
    // allocated.
    pc::set_near_budget(0);
    hpc.keys(" ");
    EXPECT_EQ(fetch(80, 1, nullptr), nullptr);
    EXPECT_TRUE(shown("Out of memory"));
    EXPECT_TRUE(shown("Get Mem Object Error"));
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(LookupTest, TheMemoryWalkLeavesTheSharedListCursorAlone) {
    add(80, 1, 40, "One");
    add(80, 2, 40, "Two");
    add(80, 3, 40, "Three");
    // A null root makes the shared cursor forget its list. The next call then starts at entry 0,
    // and the step of 1 moves it to entry 1.
    get_one_data(nullptr, 0);
    get_one_data(root, 0);
    get_one_data(root, 1);
    EXPECT_NE(fetch(80, 3, nullptr), nullptr);
    // The fetch went as far as entry 2. A step of 0 reads the shared cursor without moving it, and
    // it still stands on entry 1.
    EXPECT_EQ(get_one_data(root, 0), entry(1));
    release();
}

TEST_F(LookupTest, OwnCursorFollowsTheListCursorRules) {
    add(80, 1, 40, "One");
    add(80, 2, 40, "Two");
    // A root not seen before puts the cursor on its first entry; with the same root again, 0 stays
    // in place and -1 goes back one.
    EXPECT_EQ(get_one(root, 0), entry(0));
    EXPECT_EQ(find_next(root), entry(1));
    EXPECT_EQ(get_one(root, 0), entry(1));
    EXPECT_EQ(find_next(root), nullptr);
    EXPECT_EQ(get_one(root, 0), entry(1)) << "the cursor stays at the end";
    EXPECT_EQ(get_one(root, -1), entry(0));
    // Stepping back from the first entry gives null, as does a step of 2 in this list of two.
    EXPECT_EQ(get_one(root, -1), nullptr);
    EXPECT_EQ(get_one(root, 2), nullptr);
    EXPECT_EQ(get_one(nullptr, 0), nullptr);
    // Forgotten: the same root is new again.
    EXPECT_EQ(find_next(root), entry(0));
}

TEST_F(LookupTest, AReleaseWithNothingFetchedDoesNothing) {
    // The count must stay at 0 and not drop below it, or later fetches and releases would no
    // longer pair up.
    release();
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

// ---- get_n_oh: the instrument ----

class InstrumentLookupTest : public DeviceTest {
  protected:
    int16_t level = 2;

    void SetUp() override {
        // The device comes up first, then its store is filled with the bank that holds programs 10
        // and 11, and the lookup starts from rest last. TearDown closes the windows before the
        // device goes.
        DeviceTest::SetUp();
        sim::store_default_bank(inst.store, 0);
        fresh_lookup();
    }
    void TearDown() override {
        pc::remove_service_hook(watch);
        window_reset();
        DeviceTest::TearDown();
    }
    uint8_t* fetch(int16_t type, int16_t id, uint8_t* data) {
        uint8_t* r = nullptr;
        pc::add_service_hook(watch);
        run_code([&] {
            // The list root is null and the source is 1, so an object can come only from the
            // instrument. With data given, the search stays inside that image.
            r = get_n_oh(&level, type, id, 0, 1, param_table, nullptr, data, info);
            return 0;
        });
        pc::remove_service_hook(watch);
        EXPECT_EQ(level, 2);
        return r;
    }
    void release() {
        get_n_oh(&level, release_fetch, 0, 0, 1, param_table, nullptr, nullptr, info);
    }

    uint8_t info[8] = {0x64, 0, 0, 0, 5, 2, 5, 12};
};

TEST_F(InstrumentLookupTest, ReadsTheObjectIntoABufferOfItsOwn) {
    uint32_t before = pc::near_free_space();
    uint8_t* p = fetch(80, 10, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'P');
    EXPECT_EQ(p[1], 10);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 16), "Bright Piano");
    EXPECT_LT(pc::near_free_space(), before);
    release();
    EXPECT_EQ(pc::near_free_space(), before);
}

TEST_F(InstrumentLookupTest, DescentIntoALayerAndBackFreesOnlyWithTheProgramsRelease) {
    uint32_t before = pc::near_free_space();
    uint8_t* p = fetch(80, 10, nullptr);
    ASSERT_NE(p, nullptr);
    // Free space while the program's buffer is held; the layer's release must leave it at exactly
    // this value.
    uint32_t holding = pc::near_free_space();
    // The layer is a place inside the program's buffer, not a copy, so its pointer is good only as
    // long as the program's fetch is open.
    uint8_t* layer = fetch('Q', 2, p);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer[0], 'Q');
    EXPECT_EQ(layer[1], 2);
    EXPECT_GT(layer, p);
    release(); // the layer's edit ends
    EXPECT_EQ(pc::near_free_space(), holding);
    EXPECT_EQ(p[0], 'P') << "the program is still there";
    release(); // the program's
    EXPECT_EQ(pc::near_free_space(), before);
}

TEST_F(InstrumentLookupTest, NestedObjectFetchesKeepTheOuterBuffer) {
    uint8_t* outer = fetch(80, 10, nullptr);
    ASSERT_NE(outer, nullptr);
    // Were the buffer shared between fetches, program 11 would overwrite program 10 here. Releases
    // go in reverse order, so the first one below ends this inner fetch.
    uint8_t* inner = fetch(80, 11, nullptr);
    ASSERT_NE(inner, nullptr);
    release();
    EXPECT_STREQ(reinterpret_cast<const char*>(outer + 16), "Bright Piano");
    release();
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(InstrumentLookupTest, AnAbsentObjectStopsTheFetch) {
    uint32_t before = pc::near_free_space();
    // More keys than needed may be queued: how many the messages take is not checked here.
    hpc.keys("    ");
    EXPECT_EQ(fetch(80, 99, nullptr), nullptr);
    EXPECT_TRUE(shown("Get Object Stopped"));
    EXPECT_TRUE(shown("type 80,  id 99  - Any key!"));
    EXPECT_EQ(pc::near_free_space(), before);
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

} // namespace
