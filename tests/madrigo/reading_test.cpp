// Reading MIDI files into the event table: the codecs, the same-time rule,
// the merge and the way damaged files end.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "madrigo/madrigo_fixture.h"
#include "pc/clock.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/memory.h"

// Checks how MIDI files become entries in the event table, from single numbers up to complete
// runs. The first tests call the codecs, the comparison and the sort directly, on small buffers or
// on files opened through the DOS layer. The later ones put a SONG.MID on the fixture's drive,
// feed scripted keys to the program and look at the recorded screen lines or the written file. The
// same-tick test works out its expected order with a reader and a merge of its own, so it does not
// lean on the program's sorting.
TEST(MadrigoCodec, VariableLength) {
    struct {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        // Start index 2 shows that the bytes go where the index points and that the result is a
        // count, not an end position: 0x2000 is 64 x 128, so C0 00 lands in buf[2] and buf[3] and
        // the call gives 2.
        uint8_t buf[8] = {};
        int16_t n = write_vlq(c.value, buf, 2, 7);
        ASSERT_EQ(n, int16_t(c.bytes.size())) << c.value;
        EXPECT_EQ(Bytes(buf + 2, buf + 2 + n), c.bytes) << c.value;
    }
    // The last allowed index is never left holding the final byte.
    uint8_t buf[4];
    // 0x80 takes two bytes. From index 2 the second would land on 3, the limit itself, and is
    // refused; from index 1 they fill 1 and 2 and fit.
    EXPECT_EQ(write_vlq(0x80, buf, 2, 3), -3);
    EXPECT_EQ(write_vlq(0x80, buf, 1, 3), 2);
}

// The two keys differ by one across the 32-bit border. Cut to 32 bits, the larger would read as 0
// and sort first, so the comparison has to use the full width.
TEST(MadrigoCodec, CompareEventsBySixtyFourBitKey) {
    event_entry a = {0x100000000ull, 0, 0}, b = {0xFFFFFFFFull, 0, 0};
    EXPECT_EQ(compare_events(&a, &b), 1);
    EXPECT_EQ(compare_events(&b, &a), -1);
    EXPECT_EQ(compare_events(&a, &a), 0);
}

// FF FF FF FF still asks for more after its fourth byte, which gives -5 with the 28 bits gathered
// so far in v. The byte after it stays in the file, so the next call reads 01 as a number of its
// own, and the one after that meets the end of the file and gives -2.
TEST_F(MadrigoRun, ReadVlqStopsBeforeAFifthByte) {
    put_file("V.BIN", {0x81, 0x80, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
    pc::DosFile* f = pc::dos_fopen("V.BIN", "rb");
    ASSERT_NE(f, nullptr);
    uint32_t v = 0;
    uint8_t raw[5] = {};
    EXPECT_EQ(read_vlq(f, &v, raw), 3);
    // 81 80 7F carries the groups 1, 0 and 127: 1 x 16384 + 0 x 128 + 127 = 16511.
    EXPECT_EQ(v, (1u << 14) | 0x7F);
    EXPECT_EQ(Bytes(raw, raw + 3), (Bytes{0x81, 0x80, 0x7F}));
    EXPECT_EQ(read_vlq(f, &v, raw), -5);
    EXPECT_EQ(v, 0x0FFFFFFFu);
    EXPECT_EQ(read_vlq(f, &v, raw), 1);
    EXPECT_EQ(read_vlq(f, &v, raw), -2);
    pc::dos_fclose(f);
}

// The result counts the bytes taken from the file, while count tells how many were stored; the two
// differ when a running status is filled in. No argument carries that status from one call to the
// next.
TEST_F(MadrigoRun, ReadEventKeepsRunningStatusAcrossEvents) {
    // note on, running note on, program change, running data after a meta event
    put_file("E.BIN", {0x91, 0x3C, 0x40, 0x3E, 0x41, 0xC2, 0x05, 0xFF, 0x01, 0x01, 'x', 0x40});
    pc::DosFile* f = pc::dos_fopen("E.BIN", "rb");
    uint8_t data[32] = {};
    uint16_t count = 0;
    EXPECT_EQ(read_event(f, data, 0, 31, &count, false), 3);
    EXPECT_EQ(count, 3);
    // 3E 41 comes without a status: two bytes are read, 91 is put in front, and three are stored,
    // so the next event goes to index 6.
    EXPECT_EQ(read_event(f, data, 3, 31, &count, false), 2);
    EXPECT_EQ(Bytes(data + 3, data + 6), (Bytes{0x91, 0x3E, 0x41}));
    EXPECT_EQ(read_event(f, data, 6, 31, &count, false), 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(read_event(f, data, 8, 31, &count, false), 4);
    EXPECT_EQ(Bytes(data + 8, data + 12), (Bytes{0xFF, 0x01, 0x01, 'x'}));
    // The meta event ended the running status, so the data byte 40 belongs to nothing and gives
    // -7. A data byte before the first status gives -6, as a damaged file below shows.
    EXPECT_EQ(read_event(f, data, 12, 31, &count, false), -7);
    pc::dos_fclose(f);
}

TEST_F(MadrigoRun, ReadEventRefusesToStoreBeyondTheLastIndex) {
    put_file("S.BIN", {0xF0, 0x05, 1, 2, 3, 4, 0xF7});
    pc::DosFile* f = pc::dos_fopen("S.BIN", "rb");
    uint8_t data[8];
    // The SysEx needs seven bytes, but index 4 is the last one open to it. The AA fill makes a
    // write past that limit visible, since data[5] must still hold it afterwards.
    std::memset(data, 0xAA, sizeof data);
    uint16_t count = 0;
    EXPECT_EQ(read_event(f, data, 0, 4, &count, false), -4);
    EXPECT_EQ(data[5], 0xAA);
    pc::dos_fclose(f);
}

// One event of a fixture track, at its absolute tick, with its status byte.
struct Timed {
    uint32_t tick;
    Bytes bytes;
    // EXPECT_EQ on two tracks needs this; tick and bytes both have to match.
    bool operator==(const Timed&) const = default;
};
using TimedTrack = std::vector<Timed>;

// Appends v as a variable-length number. The limit of 4 may not take the final byte, which leaves
// indices 0 to 3, enough for values up to 0x0FFFFFFF.
static void put_vlq(Bytes* b, uint32_t v) {
    uint8_t buf[5];
    int16_t n = write_vlq(v, buf, 0, 4);
    b->insert(b->end(), buf, buf + n);
}

// A track chunk of the events as given, closed by the end of track.
static Bytes timed_track(const TimedTrack& events) {
    Bytes b;
    uint32_t now = 0;
    for (const Timed& e : events) {
        // The ticks given are absolute and have to ascend, since the unsigned difference would
        // wrap otherwise. Ticks 0, 1, 1 and 41 become the deltas 0, 1, 0 and 40.
        put_vlq(&b, e.tick - now);
        now = e.tick;
        b.insert(b.end(), e.bytes.begin(), e.bytes.end());
    }
    return midi_track(cat({b, end_of_track}));
}

// The channel events of a type 0 file's one track, statuses made explicit.
static TimedTrack channel_events_of(const Bytes& file) {
    TimedTrack out;
    size_t at = midi_header_size + track_header_size;
    uint32_t now = 0;
    uint8_t running = 0;
    while (at < file.size()) {
        uint32_t delta = 0;
        uint8_t b;
        // Takes seven bits from each byte, high group first, until one comes without the top bit:
        // 83 60 gives 3 x 128 + 96 = 480. The size check ends the loop in a file that stops inside
        // a number.
        do {
            b = file[at++];
            delta = (delta << 7) | (b & 0x7F);
        } while ((b & 0x80) && at < file.size());
        now += delta;
        // The first FF ends the walk, whatever meta event it is, so this reader suits files whose
        // track holds channel events alone.
        if (at >= file.size() || file[at] == 0xFF) break; // the end of track
        // A status byte is consumed and remembered. A data byte stays in place and the remembered
        // status applies, which undoes running status.
        if (file[at] & 0x80) running = file[at++];
        // The mask joins C0 to DF, program change and channel pressure, which have one data byte;
        // the other channel events have two.
        size_t n = (running & 0xE0) == 0xC0 ? 1 : 2;
        Timed e = {now, {running}};
        // With the end clamped, a truncated file gives a short event that fails the comparison
        // instead of a read past the buffer.
        e.bytes.insert(e.bytes.end(), file.begin() + long(at),
                       file.begin() + long(std::min(at + n, file.size())));
        out.push_back(e);
        at += n;
    }
    return out;
}

// Every track's events merged by tick, then track, then file order.
static TimedTrack merged(const std::vector<TimedTrack>& tracks) {
    struct Place {
        uint32_t tick;
        size_t track, index;
    };
    std::vector<Place> all;
    // Places are gathered track by track in file order, and the sort below compares ticks alone.
    // Because it is stable, equal ticks keep that gathered order; std::sort would not promise
    // this.
    for (size_t k = 0; k < tracks.size(); k++)
        for (size_t i = 0; i < tracks[k].size(); i++)
            all.push_back({tracks[k][i].tick, k, i});
    std::stable_sort(all.begin(), all.end(),
                     [](const Place& a, const Place& b) { return a.tick < b.tick; });
    TimedTrack out;
    for (const Place& p : all)
        out.push_back(tracks[p.track][p.index]);
    return out;
}

struct OrderCase {
    const char* what;
    uint16_t division;
    std::vector<TimedTrack> tracks;
};

static std::vector<OrderCase> order_cases() {
    // Track 1 carries a controller pair on every tick up to its note-off at
    // 41, where track 2's next note begins.
    TimedTrack pairs = {{0, {0x90, 60, 100}}};
    // 40 ticks with two controllers each put 80 events between the note-on and its note-off, 82 in
    // the track.
    for (uint8_t t = 1; t <= 40; t++) {
        pairs.push_back({t, {0xB0, 1, t}});
        pairs.push_back({t, {0xB0, 11, t}});
    }
    pairs.push_back({41, {0x80, 60, 0}});
    // A pitch bend and two controllers every 2 ticks: never more than 3 at a tick.
    TimedTrack bends;
    // 900 events in one track, on ticks 0 to 598. The value wraps after 127, because a data byte
    // must keep its top bit clear.
    for (uint32_t i = 0; i < 300; i++) {
        uint8_t v = uint8_t(i & 0x7F);
        bends.push_back({2 * i, {0xE0, 0, v}});
        bends.push_back({2 * i, {0xB0, 1, v}});
        bends.push_back({2 * i, {0xB0, 7, v}});
    }
    // 150 events at one tick, on two channels, then another track at that tick.
    TimedTrack crowd;
    // Every third event is on channel 2, so the status changes within the crowd. Counts 128 to 149
    // wrap to keys 0 to 21 to stay data bytes.
    for (uint8_t i = 0; i < 150; i++)
        crowd.push_back({96, {uint8_t(i % 3 ? 0x90 : 0x91), uint8_t(i % 128), 1}});
    return {
        {"a later track's note after an earlier track's note-off at one tick",
         480,
         {pairs, {{41, {0x90, 60, 90}}}}},
        {"three events every 2 ticks", 96, {bends}},
        {"150 events of one track at one tick before the next track's",
         96,
         {crowd, {{96, {0x90, 1, 2}}, {97, {0x80, 1, 0}}}}},
    };
}

TEST_F(MadrigoRun, SameTickEventsKeepTrackAndFileOrder) {
    for (const OrderCase& c : order_cases()) {
        SCOPED_TRACE(c.what);
        // Each case gets a PC and a drive of its own. gtest also calls SetUp before the body and
        // TearDown after it, so both functions are called twice in a row here.
        SetUp();
        Bytes file =
            midi_header(c.tracks.size() > 1 ? 1 : 0, uint16_t(c.tracks.size()), c.division);
        for (const TimedTrack& t : c.tracks)
            file = cat({file, timed_track(t)});
        put_file("SONG.MID", file);
        EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "\r"), 0) << lines();
        // Both sides are lists of events with explicit statuses, so the way the output packs
        // running status does not affect the comparison.
        EXPECT_EQ(channel_events_of(get_file("OUT.MID")), merged(c.tracks));
        EXPECT_FALSE(shown("Caution")) << lines();
        // A key left over would mean that a question was not asked or that the run ended early.
        EXPECT_EQ(pc::script_pending(), 0);
        TearDown();
    }
}

TEST_F(MadrigoRun, MergeIsStableForEqualKeys) {
    MadrigoState& m = madrigo;
    // The middle field is the entry's starting place and serves as a label. Sorted by key, 1 comes
    // from place 5, the three 101s from 1, 3 and 4, and the two 201s from 0 and 2.
    event_entry table[6] = {{201, 0, 1}, {101, 1, 1}, {201, 2, 1},
                            {101, 3, 1}, {101, 4, 1}, {1, 5, 1}};
    m.event_table = table;
    m.event_count = 6;
    sort_events();
    uint16_t order[6];
    for (int i = 0; i < 6; i++)
        order[i] = table[i].offset;
    EXPECT_EQ(Bytes(order, order + 6), (Bytes{5, 1, 3, 4, 0, 2}));
    // The table is on this function's stack, so the global state must let go of it before the test
    // returns.
    m.event_table = nullptr;
}

// Files that end the reading, each with what it shows.
struct DamagedCase {
    const char* what;
    Bytes file;
    uint32_t capacity; // 0: the full table
    std::vector<const char*> texts;
};

// Two events in eight bytes: note 3C on at once, and off 96 ticks later. It has no end of track,
// so a case can add one or leave it out on purpose.
static const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};

static std::vector<DamagedCase> damaged_cases() {
    Bytes one = midi_header(0, 1, 96);
    // Some cases turn on exact counts. Two notes and the end of track are five events for a table
    // of 4. The SysEx case has just two events, so there the 18 bytes of F0, length and data
    // overrun the event data, not the entries. In the five-byte delta, four bytes running have the
    // top bit set. The frames case sets the top bit of the division, which marks a frame-based
    // time in MIDI files.
    return {
        {"data byte after a meta event",
         cat({one, midi_track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0x3C,
                               0x00, 0x00, 0xFF, 0x2F, 0x00})}),
         0,
         {"Error reading midi event!", "Error = 2  Status = -7"}},
        {"no end of track", cat({one, midi_track(note)}), 0, {"Error = 19  Status = -19"}},
        {"five-byte delta",
         cat({one, midi_track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40})}),
         0,
         {"Error reading time event!", "Error = 1  Status = -5"}},
        {"data byte as the first event",
         cat({one, midi_track({0x00, 0x3C, 0x40})}),
         0,
         {"Error reading midi event!", "Error = 2  Status = -6"}},
        {"file cut inside an event",
         cat({one, {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x90, 0x3C}}),
         0,
         {"Error reading midi event!", "Unexpected End of file or file read error !"}},
        {"empty first track",
         cat({midi_header(1, 2, 96), midi_track({}), midi_track(cat({note, end_of_track}))}),
         0,
         {"Error = 19  Status = -19"}},
        {"MThd missing",
         cat({{'R', 'I', 'F', 'F'}, Bytes(10, 0)}),
         0,
         {"Error - Header Chunk is not Midi File `MThd'", "Press any key to exit!"}},
        {"header cut short",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0},
         0,
         {"Error - Header Chunk is not Midi File `MThd'"}},
        {"header length below 6",
         cat({{'M', 'T', 'h', 'd', 0, 0, 0, 4}, Bytes(6, 0)}),
         0,
         {"Error - Header Chunk is not Midi File `MThd'"}},
        {"track not MTrk",
         cat({one, {'M', 'T', 'r', 'x', 0, 0, 0, 4}, end_of_track}),
         0,
         {"Error - Track Chunk for track 1 not `MTrk'", "Press any key to exit!"}},
        {"second track missing",
         cat({midi_header(1, 2, 96), midi_track(end_of_track)}),
         0,
         {"Error - Track Chunk for track 2 not `MTrk'"}},
        {"song too long",
         cat({one, midi_track({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00})}),
         0,
         {"Song is too long, or PPQN too large", "Error = 100  Status = -100"}},
        {"table full",
         cat({one, midi_track(cat({note, note, end_of_track}))}),
         4,
         {"Too many events - Table overflow!"}},
        {"event data full",
         cat({one, midi_track({0x00, 0xF0, 0x10, 1,  2,  3,  4,    5,    6,    7,    8,   9,
                               10,   11,   12,   13, 14, 15, 0xF7, 0x00, 0xFF, 0x2F, 0x00})}),
         4,
         {"Error reading midi event!", "Too many events - Buffer overflow!"}},
        {"frames time base",
         cat({midi_header(0, 1, 0xE728), midi_track(end_of_track)}),
         0,
         {"Error - Time base in frames or of 0 is not supported"}},
        {"time base 0",
         cat({midi_header(0, 1, 0), midi_track(end_of_track)}),
         0,
         {"Error - Time base in frames or of 0 is not supported"}},
        {"too many tracks",
         midi_header(1, 100, 96),
         0,
         {"Error - 100 Tracks, at most 99 are supported"}},
        {"independent patterns",
         cat({midi_header(2, 2, 96), midi_track(cat({note, end_of_track})),
              midi_track(cat({note, end_of_track}))}),
         0,
         {"Error - MIDI Type 2 is not supported, only types 0 and 1"}},
        {"no tracks", midi_header(1, 0, 96), 0, {"Error - No tracks in the file"}},
    };
}

// The directory gives its names in no fixed order. The caller expects a single name, so nothing is
// sorted here.
static std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

TEST_F(MadrigoRun, DamagedFilesEndWithTheirMessage) {
    for (const DamagedCase& c : damaged_cases()) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Lowered before the run, which is what fills the table; 0 leaves the capacity as it is.
        if (c.capacity) madrigo.capacity = c.capacity;
        put_file("SONG.MID", c.file);
        // After the message one key ends the program: no output question follows.
        EXPECT_EQ(run(input_keys("song") + "\r"), 0);
        for (const char* t : c.texts)
            EXPECT_TRUE(shown(t)) << t << "\n" << lines();
        EXPECT_FALSE(shown("[K/M]")) << lines();
        EXPECT_EQ(pc::script_pending(), 0);
        EXPECT_EQ(files_in(hp->dir()), std::vector<std::string>{"SONG.MID"}) << "nothing written";
        TearDown();
    }
}

// The length field says 8, so two bytes follow the six known ones. Left in place, EE EE would be
// taken for the start of the track chunk and the reading would end with the `MTrk' message.
TEST_F(MadrigoRun, HeaderLongerThanSixIsSkipped) {
    Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xEE, 0xEE};
    put_file("SONG.MID", cat({header, midi_track(cat({note, end_of_track}))}));
    EXPECT_EQ(run(input_keys("song") + "\x1b"), 0);
    EXPECT_TRUE(shown("INPUT FILE song.MID:")) << lines();
    EXPECT_TRUE(shown("MIDI Type 0,   1 Tracks,   96 PPQN")) << lines();
    EXPECT_TRUE(shown("[K/M] ->")) << lines();
}

TEST_F(MadrigoRun, InputNamesAndMissingFile) {
    // ".MID" is added only to a name without any '.' and shorter than 24.
    struct {
        const char* typed;
        const char* opened;
    } names[] = {
        {"nope", "nope.MID"},
        {"..\\song", "..\\song"},
        {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw.MID"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
    };
    // The two long names have 23 and 24 letters, the last length that gets the extension and the
    // first that does not. The dots of `..\song' count as well, although they do not begin an
    // extension.
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        SetUp();
        put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(end_of_track)}));
        EXPECT_EQ(run(input_keys(n.typed) + "\r"), 0);
        EXPECT_TRUE(shown(std::string("File ") + n.opened + " does not exist")) << lines();
        EXPECT_TRUE(shown("Any key to abort")) << lines();
        TearDown();
    }

    // An empty name asks again; a name with a '.' is taken as typed.
    SetUp();
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(end_of_track)}));
    // The first Enter is the empty name. The second name opens SONG.MID although it is typed in
    // lower case, and the screen repeats it as typed.
    EXPECT_EQ(run("\r" + input_keys("song.mid") + "\x1b"), 0);
    EXPECT_TRUE(shown("INPUT FILE song.mid:")) << lines();
}

TEST_F(MadrigoRun, InputIsOpenedReadOnly) {
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(cat({note, end_of_track}))}));
    // A read-only disk refuses every open that could write.
    pc::inject_file_error("SONG.MID", EROFS, 1);
    EXPECT_EQ(run(input_keys("song") + "\x1b"), 0);
    EXPECT_TRUE(shown("[K/M] ->")) << lines();
    // Withdraws the injected error, which is held outside the fixture, so that it cannot reach a
    // later test.
    pc::inject_file_error(nullptr, 0, -1);
}

TEST_F(MadrigoRun, EscWhileReadingAbortsTheConversion) {
    Bytes events;
    // 3000 notes are 24000 bytes. At a few microseconds a byte, reading them takes far longer than
    // the 5000 after which Esc is due, so the key falls inside the track.
    for (int i = 0; i < 3000; i++)
        events.insert(events.end(), note.begin(), note.end());
    events.insert(events.end(), end_of_track.begin(), end_of_track.end());
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(events)}));
    // Esc arrives while the track is read (one byte costs a few microseconds).
    pc::script_key_at(pc::now_us() + 5000, 27);
    EXPECT_EQ(run(input_keys("song") + "\r"), 0);
    EXPECT_TRUE(shown("Operator Abort !")) << lines();
    EXPECT_FALSE(shown("[K/M]"));
}

TEST_F(MadrigoRun, BannerAndHelp) {
    EXPECT_EQ(run("\x1b"), 0);
    EXPECT_TRUE(shown("TESSALY MIDIWARE MADRIGO")) << lines();
    EXPECT_TRUE(shown("madrigo /h for help and details")) << lines();
    EXPECT_FALSE(shown("Maximum size"));

    // The first run has shown the /h hint, so the check below for its absence depends on the
    // screen record starting afresh.
    SetUp();
    EXPECT_EQ(run("\x1b", {"/H"}), 0);
    EXPECT_TRUE(shown("* Maximum size: 48000 bytes.")) << lines();
    EXPECT_TRUE(shown("load songs smaller than  32000 bytes")) << lines();
    EXPECT_FALSE(shown("madrigo /h for help"));

    SetUp();
    EXPECT_EQ(run("\x1b", {"/q"}), 0);
    EXPECT_FALSE(shown("Maximum size"));
}

TEST_F(MadrigoRun, VerboseReadingNamesTracksAndMetaEvents) {
    Bytes events = cat({{0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0xFF, 0x51, 0x03, 7, 0xA1, 0x20},
                        {0x00, 0xFF, 0x60, 0x00},
                        end_of_track});
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(events)}));
    EXPECT_EQ(run(input_keys("song") + "\x1b", {"/h"}), 0);
    // 21 is the sum of four events with their deltas: 6 bytes for the name, 7 for the tempo, 4 for
    // the unknown type 60 and 4 for the end of track.
    EXPECT_TRUE(shown("Processing Track 1,  length = 21")) << lines();
    EXPECT_TRUE(shown("Meta Event - Sequence/Track Name")) << lines();
    EXPECT_TRUE(shown("Meta Event - Tempo")) << lines();
    EXPECT_TRUE(shown("Meta Event - Unknown - Not an error")) << lines();
    EXPECT_TRUE(shown("Meta Event - End of Track")) << lines();
}

TEST_F(MadrigoRun, NotEnoughMemory) {
    pc::set_far_budget(1000);
    EXPECT_EQ(run("\r"), 0);
    EXPECT_TRUE(shown("Not enough memory for tables")) << lines();

    SetUp();
    // This budget gets past the first message and fails at the second, so the two runs tell the
    // two allocation failures apart.
    pc::set_far_budget(16000 * uint32_t(sizeof(event_entry)) + 70000);
    EXPECT_EQ(run("\r"), 0);
    EXPECT_TRUE(shown("Not enough memory for 16000d midi events")) << lines();
}
