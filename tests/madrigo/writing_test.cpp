// The outputs: the song object in a .TAV file (K) and the type 0 file (M),
// their questions, the tempo arithmetic, and what happens to an existing file.
#include <cerrno>
#include <cstring>

#include "madrigo/madrigo_fixture.h"
#include "pc/files.h"
#include "pc/headless.h"

// Tests the tempo arithmetic on its own, then whole runs that end in a .TAV or a type 0 file. A
// run puts SONG.MID on the drive, scripts the answers in the order the program asks for them, and
// compares the output byte for byte with an expected file. For .TAV output that file comes from
// tav_file, which builds the record and the object without the program's code. The later tests
// choose an output name that is already taken and check that a refusal, Esc, a full buffer or a
// disk error leaves the old bytes alone.
TEST(MadrigoTempo, ArithmeticEdgeCases) {
    struct {
        int32_t desired;
        uint16_t division;
        bool fits;
        uint32_t value;
    } tempo[] = {
        {120, 96, true, 0x2625A0}, // 500000 us a beat at 96 ticks
        {120, 480, true, 500000},  // the time base of the tempo field itself
        {4, 480, true, 15000000},  // slow, still three bytes
        {3, 480, false, 0},        // 20000000 does not fit three bytes
        {1, 96, false, 0},         // 60000000 x 480 overflowed 32 bits once
        {7, 1, false, 0},          // 8571428 x 480
        {32766, 32767, true, 26},  // the fastest at the finest division
        {0, 96, false, 0},         // no tempo of 0 beats
        {-5, 96, false, 0},        // nor negative ones
    };
    // The expected values follow 60000000 / desired, rounded down, x 480 / division. 120 at 96
    // gives 500000 x 5 = 2500000, which is 2625A0 hex; 32766 at 32767 gives 1831 x 480 / 32767 =
    // 26. Three bytes hold up to 16777215, so at 480 a tempo of 4 fits and 3 does not.
    for (const auto& c : tempo) {
        uint32_t v = 0;
        EXPECT_EQ(tempo_bytes(c.desired, c.division, &v), c.fits) << c.desired << " " << c.division;
        // The value is checked only after a fit; what a refusal leaves in v is not laid down.
        if (c.fits) {
            EXPECT_EQ(v, c.value) << c.desired << " " << c.division;
        }
    }
    struct {
        int32_t desired;
        uint16_t division;
        bool fits;
        uint32_t value;
    } start[] = {
        {120, 96, true, 25152},
        {100, 480, true, 104800},
        {32766, 32767, true, 2344121689u}, // beyond 31 bits, still unsigned 32
        {1, 1, true, 2},
        {0, 480, false, 0},
        {-1, 480, false, 0},
    };
    // The expected values follow desired x division x 131 / 60, rounded down: 120 x 96 x 131 / 60
    // = 25152. For 32766 at 32767 the product before the division is 140647301382, which needs
    // more than 32 bits although the result fits.
    for (const auto& c : start) {
        uint32_t v = 0;
        EXPECT_EQ(start_tempo(c.desired, c.division, &v), c.fits) << c.desired << " " << c.division;
        if (c.fits) {
            EXPECT_EQ(v, c.value) << c.desired << " " << c.division;
        }
    }
}

// At division 96: tempo 120, a chord at 0 and its release at 96.
static const Bytes chord_events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90,
                                   0x3C, 0x40, 0x00, 0x3E, 0x40, 0x60, 0x80, 0x3C, 0x00,
                                   0x00, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00};
// What the chord becomes in the converted track (the tempo bytes as for 120).
static const Bytes chord_track = {0x00, 0xFF, 0x51, 0x03, 0x26, 0x25, 0xA0, 0x00, 0x90,
                                  0x3C, 0x40, 0x00, 0x3E, 0x40, 0x60, 0x80, 0x3C, 0x00,
                                  0x00, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00};

static Bytes chord_file() {
    return cat({midi_header(0, 1, 96), midi_track(chord_events)});
}

// The .TAV bytes of one song object: its record, the object, the end marker.
static Bytes tav_file(uint16_t id, const std::string& name, uint32_t start, const Bytes& track) {
    // Room for the name and at least one zero, rounded up to even: "ab" takes 4 bytes, a name of
    // 16 takes 18.
    size_t name_length = (name.size() + 2) & ~size_t(1);
    // Counts the object alone: 8 header bytes, the padded name and the track. For "ab" with
    // chord_track that is 8 + 4 + 25 = 37.
    uint32_t size = uint32_t(8 + name_length + track.size());
    // The record stores id and size low byte first, unlike the object behind it.
    Bytes b = {0x5B,
               0x00,
               uint8_t(id),
               uint8_t(id >> 8),
               uint8_t(size),
               uint8_t(size >> 8),
               uint8_t(size >> 16),
               uint8_t(size >> 24),
               0,
               0,
               0,
               0};
    // A name of 16 fills this field and leaves no closing zero; its copy in the object still has
    // one.
    for (size_t i = 0; i < 16; i++)
        b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    // The first four bytes complete the record at 12 + 16 + 4 = 32 bytes. The object starts at 5B,
    // with the low 16 bits of its size and the start tempo high byte first.
    Bytes tail = {0x00,
                  '-',
                  0x00,
                  0x00,
                  0x5B,
                  uint8_t(id),
                  uint8_t(size >> 8),
                  uint8_t(size),
                  uint8_t(start >> 24),
                  uint8_t(start >> 16),
                  uint8_t(start >> 8),
                  uint8_t(start)};
    b.insert(b.end(), tail.begin(), tail.end());
    for (size_t i = 0; i < name_length; i++)
        b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    b.insert(b.end(), track.begin(), track.end());
    b.insert(b.end(), 8, 0);
    return b;
}

// The keys from the output question to the song's id.
static std::string song_keys(const std::string& file, const std::string& name,
                             const std::string& id = "\r") {
    // The default id is a bare Enter, which accepts the number offered. There is no answer to an
    // overwrite question, so this suits names not yet on the drive. The tempo answers and the last
    // key are up to the caller.
    return "K" + input_keys(file) + input_keys(name) + id;
}

TEST_F(MadrigoRun, SongFileHoldsOneRecordTheObjectAndTheEndMarker) {
    put_file("SONG.MID", chord_file());
    EXPECT_EQ(run(input_keys("song") + song_keys("demo", "ab") + "120\r" + "\r"), 0) << lines();
    ASSERT_TRUE(has_file("DEMO.TAV")) << lines();
    Bytes tav = get_file("DEMO.TAV");
    // Typing the tempo the song already has still changes its bytes: 07A120 is scaled by 480 / 96
    // and becomes 2625A0.
    EXPECT_EQ(tav, tav_file(1, "ab", 25152, chord_track));
    // Record, object header with padded name, track and end marker: 32 + 12 + 25 + 8 = 77.
    EXPECT_EQ(tav.size(), 32u + 12 + chord_track.size() + 8);
    EXPECT_TRUE(shown("Sequence START  Tempo    (Beats Per Minute) =  120")) << lines();
    EXPECT_TRUE(shown("DESIRED  START  Tempo    (Beats Per Minute) -> 120")) << lines();
    EXPECT_TRUE(shown("File demo.TAV Written")) << lines();
}

TEST_F(MadrigoRun, SongNameOfSixteenAndIdsOutsideOneTo255AskedAgain) {
    put_file("SONG.MID", chord_file());
    // 123456 is beyond any number; 300, 256, 0 and -1 are no song id.
    std::string ids = "123456\r300\r256\r0\r-1\r255\r";
    std::string keys = input_keys("song") + song_keys("x.tav", "ABCDEFGHIJKLMNOP", ids);
    // Five ids are refused before 255 is taken. Of the two Enters here, the first accepts the
    // offered tempo of 120 and the second ends the run.
    EXPECT_EQ(run(keys + "\r\r"), 0) << lines();
    EXPECT_TRUE(shown("OUT OF RANGE +- 32766")) << lines();
    EXPECT_TRUE(shown("ID OUT OF RANGE (1 - 255)")) << lines();
    EXPECT_EQ(get_file("X.TAV"), tav_file(255, "ABCDEFGHIJKLMNOP", 25152, chord_track));
    EXPECT_EQ(pc::script_pending(), 0);
}

TEST_F(MadrigoRun, SongWithoutTempoAsksForOne) {
    // 83 60 is 3 x 128 + 96 = 480 ticks, one beat at this division.
    Bytes events = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    put_file("SONG.MID", cat({midi_header(0, 1, 480), midi_track(events)}));
    EXPECT_EQ(run(input_keys("song") + song_keys("demo", "ab") + "\r" + "\r"), 0) << lines();
    EXPECT_TRUE(shown("Enter DESIRED Song Tempo (Beats Per Minute) -> 100")) << lines();
    Bytes track = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // Enter takes the offered 100, and 100 x 480 x 131 / 60 = 104800 goes into the object's
    // header. The track stays as it was, with no tempo event put in.
    EXPECT_EQ(get_file("DEMO.TAV"), tav_file(1, "ab", 104800, track));
}

TEST_F(MadrigoRun, TempoThatDoesNotFitIsAskedAgain) {
    // The two tempo events hold 500000 and 1000000 microseconds a beat, 120 and 60 beats a minute,
    // so there are two tempo questions.
    Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40, 0x60, 0xFF,
                    0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    put_file("SONG.MID", cat({midi_header(0, 1, 480), midi_track(events)}));
    // Start: 1 and 0 are refused, then 100; the change to 60: Enter keeps it.
    std::string keys = input_keys("song") + song_keys("demo", "ab") + "1\r0\r100\r" + "\r" + "\r";
    EXPECT_EQ(run(keys), 0) << lines();
    EXPECT_TRUE(shown("TEMPO OUT OF RANGE")) << lines();
    EXPECT_TRUE(shown("Sequence Tempo CHANGE    (Beats Per Minute) =  60")) << lines();
    EXPECT_TRUE(shown("DESIRED  Tempo CHANGE    (Beats Per Minute) -> 060")) << lines();
    // At division 480 nothing is scaled: 100 becomes 600000, or 0927C0 hex, and the change keeps
    // 0F4240. The header value below belongs to the start tempo, not to the change.
    Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0x90, 0x3C, 0x40, 0x60, 0xFF,
                   0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(get_file("DEMO.TAV"), tav_file(1, "ab", 104800, track));
}

// Metas, SysEx and a tempo between two note-ons, in file order at tick 0.
static const Bytes mixed_events = {
    0x00, 0xFF, 0x03, 0x04, 'n',  'a',  'm',  'e', // track name
    0x00, 0xFF, 0x04, 0x02, 'p',  'f',             // instrument name
    0x00, 0xFF, 0x01, 0x02, 'h',  'i',             // text
    0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7,            // SysEx
    0x00, 0x91, 0x3C, 0x40,                        // note on, channel 2
    0x0A, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // tempo at 10
    0x0A, 0x91, 0x3E, 0x40,             // note on at 20: a meta event ended the running status
    0x00, 0xFF, 0x51, 0x02, 0x01, 0x02, // not a tempo event
};

TEST_F(MadrigoRun, TypeZeroDropsNamesKeepsTheRestAndRunsStatus) {
    Bytes events = mixed_events;
    // The delta 4C is 76 ticks and brings both releases to tick 96. The second one relies on
    // running status.
    events.insert(events.end(), {0x4C, 0x81, 0x3C, 0x00, 0x00, 0x3E, 0x00});
    events.insert(events.end(), end_of_track.begin(), end_of_track.end());
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(events)}));
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "\r"), 0) << lines();
    EXPECT_TRUE(shown("File out.MID Written")) << lines();
    // The names stood at tick 0, so dropping them moves no delta. 91 is written again after the
    // tempo, because a meta event ends running status, while the second release goes without its
    // 81. The tempo keeps its bytes here; the .TAV output rescales them.
    Bytes track = {0x00, 0xFF, 0x01, 0x02, 'h',  'i',  0x00, 0xF0, 0x03, 0x43, 0x10,
                   0xF7, 0x00, 0x91, 0x3C, 0x40, 0x0A, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                   0x20, 0x0A, 0x91, 0x3E, 0x40, 0x00, 0xFF, 0x51, 0x02, 0x01, 0x02,
                   0x4C, 0x81, 0x3C, 0x00, 0x00, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(get_file("OUT.MID"), cat({midi_header(0, 1, 96), midi_track(track)}));
}

TEST_F(MadrigoRun, SongKeepsOnlyChannelAndTempoEvents) {
    Bytes events = mixed_events;
    events.insert(events.end(), end_of_track.begin(), end_of_track.end());
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(events)}));
    EXPECT_EQ(run(input_keys("song") + song_keys("demo", "ab") + "\r" + "\r"), 0) << lines();
    // Only FF 51 03 is a tempo: one tempo question, no second.
    EXPECT_FALSE(shown("Tempo CHANGE")) << lines();
    // The tempo stands between the two note-ons, so 91 appears in full both times. FF 51 02 is
    // dropped although its type is that of a tempo, since it has two data bytes instead of three.
    Bytes track = {0x00, 0x91, 0x3C, 0x40, 0x0A, 0xFF, 0x51, 0x03, 0x26, 0x25,
                   0xA0, 0x0A, 0x91, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(get_file("DEMO.TAV"), tav_file(1, "ab", 25152, track));
}

TEST_F(MadrigoRun, TracksMergeInTimeAndTrackOrder) {
    // Track 1 and track 2 both play at ticks 0 and 48; track 1 comes first.
    Bytes t1 = {0x00, 0x90, 0x30, 0x40, 0x30, 0x90, 0x31, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    // 30 hex is 48, so the second notes of both tracks fall on tick 48.
    Bytes t2 = {0x00, 0x91, 0x40, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a',
                0x30, 0x91, 0x41, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    put_file("SONG.MID", cat({midi_header(1, 2, 96), midi_track(t1), midi_track(t2)}));
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "\r"), 0) << lines();
    // At both ticks track 1's note leads, and track 2's text stays behind its own note. A single
    // end of track closes the result where the input had two.
    Bytes track = {0x00, 0x90, 0x30, 0x40, 0x00, 0x91, 0x40, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a',
                   0x30, 0x90, 0x31, 0x40, 0x00, 0x91, 0x41, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(get_file("OUT.MID"), cat({midi_header(0, 1, 96), midi_track(track)}));
}

TEST_F(MadrigoRun, ExistingFileAnsweredNoIsUntouched) {
    put_file("SONG.MID", chord_file());
    put_file("OUT.MID", {'o', 'l', 'd'});
    // The script stops at n: a run that still wanted a key would give -100, not 0.
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "n"), 0) << lines();
    EXPECT_TRUE(shown("File: out.MID Exists!")) << lines();
    EXPECT_TRUE(shown("No Action")) << lines();
    EXPECT_EQ(get_file("OUT.MID"), (Bytes{'o', 'l', 'd'}));

    SetUp();
    put_file("SONG.MID", chord_file());
    put_file("OUT.MID", {'o', 'l', 'd'});
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "Y" + "\r"), 0) << lines();
    // The new file replaces the old bytes completely, and the chord comes out unchanged because
    // this format keeps the tempo as read.
    EXPECT_EQ(get_file("OUT.MID"), cat({midi_header(0, 1, 96), midi_track(chord_events)}));
}

// Esc at any later question, or a track that does not fit, leaves the file as it was.
TEST_F(MadrigoRun, NothingIsCreatedBeforeTheBytesAreReady) {
    // The four cases aim at the same DEMO.TAV; the M case types the extension, since .MID would be
    // added otherwise. Each answers y to the overwrite question, so the old bytes must survive
    // what comes after it.
    struct {
        const char* what;
        std::string keys;
        uint32_t capacity;
    } cases[] = {
        {"Esc at the song name", "K" + input_keys("demo") + "y\x1b", 0},
        {"Esc at the id", "K" + input_keys("demo") + "y" + input_keys("ab") + "\x1b", 0},
        {"Esc at the tempo", "K" + input_keys("demo") + "y" + input_keys("ab") + "\r\x1b", 0},
        {"track buffer too small", "M" + input_keys("demo.tav") + "y\r", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.capacity) madrigo.capacity = c.capacity;
        // Program changes 2^21 ticks apart need more room out than in.
        Bytes big;
        // 81 80 80 00 is 128 x 128 x 128 = 2097152 ticks. With the end of track there are nine
        // events, which a table of 10 still holds, so the song is read and the shortage shows up
        // when the output track is built.
        for (int i = 0; i < 8; i++)
            big.insert(big.end(), {0x81, 0x80, 0x80, 0x00, 0xC0, uint8_t(i)});
        big.insert(big.end(), end_of_track.begin(), end_of_track.end());
        put_file("SONG.MID",
                 cat({midi_header(0, 1, 96), midi_track(c.capacity ? big : chord_events)}));
        put_file("DEMO.TAV", {'o', 'l', 'd'});
        EXPECT_EQ(run(input_keys("song") + c.keys), 0) << lines();
        EXPECT_EQ(get_file("DEMO.TAV"), (Bytes{'o', 'l', 'd'}));
        if (c.capacity) {
            EXPECT_TRUE(shown("Output MTrk buffer too small !")) << lines();
        }
        TearDown();
    }
}

TEST_F(MadrigoRun, FailedWriteSaysSoAndKeepsTheOldFile) {
    put_file("SONG.MID", chord_file());
    put_file("OUT.MID", {'o', 'l', 'd'});
    pc::inject_file_error("OUT.MID", ENOSPC, 1);
    // Overwriting was agreed to, so the old file has to survive the failed write itself. Such a
    // failure gives exit status 1, where a refusal or Esc gives 0.
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out") + "y" + "\r"), 1) << lines();
    EXPECT_TRUE(shown("Error.. Can Not Write  out.MID, file not written")) << lines();
    EXPECT_FALSE(shown("File out.MID Written")) << lines();
    EXPECT_EQ(get_file("OUT.MID"), (Bytes{'o', 'l', 'd'}));
    pc::inject_file_error(nullptr, 0, -1);
}

TEST_F(MadrigoRun, OutputQuestionsTakeOnlyTheirKeys) {
    put_file("SONG.MID", chord_file());
    // Letters other than K and M are ignored; an empty name asks again.
    EXPECT_EQ(run(input_keys("song") + "xq" + "m" + "\r" + input_keys("b") + "\r"), 0) << lines();
    // This prompt proves that the lower-case m was taken as M after x and q were passed over.
    EXPECT_TRUE(shown("MIDI type 0 file name. (extension defaults to .MID)")) << lines();
    EXPECT_TRUE(has_file("B.MID"));
}

TEST_F(MadrigoRun, CriticalErrorAtTheExistenceTestEndsTheRun) {
    put_file("SONG.MID", chord_file());
    put_file("OUT.MID", {'o', 'l', 'd'});
    // The error strikes at the first access to OUT.MID, the test for an existing file, so the
    // overwrite question is not reached.
    pc::inject_file_error("OUT.MID", EIO, 1);
    // No key follows the name: the run has to end by itself after the disk error, or the result
    // would be -100.
    EXPECT_EQ(run(input_keys("song") + "M" + input_keys("out")), 0) << lines();
    EXPECT_TRUE(shown("Disk error, drive C")) << lines();
    EXPECT_FALSE(shown("Overwrite?")) << lines();
    EXPECT_EQ(get_file("OUT.MID"), (Bytes{'o', 'l', 'd'}));
    pc::inject_file_error(nullptr, 0, -1);
}
