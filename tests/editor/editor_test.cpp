// The interactive editor on the simulated instrument's default bank with the
// shipped definition set 05: value steps and their wrap, typed values and
// their limits, the change count, Esc with and without changes, the whole
// write and the single-parameter write as the instrument received them, the
// moves over channels and list entries, the frame marks, and descents into
// a program's records and into separate objects and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/list_context.h"
#include "device/object_fixture.h"
#include "editor/list_fixture.h"
#include "editor/audition.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/editor.h"
#include "editor/list_context.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "objects/objstore.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/slots.h"
#include "shell/window.h"
#include "shell/words.h"

namespace {

using namespace listtest;

// Row r (1 to 25) of a screen.
std::string row_of(const std::string& screen, int r) {
    return screen.substr(size_t(r - 1) * (pc::screen_cols + 1), pc::screen_cols);
}

// Bytes of the program records: the layer 'Q' 1 of a program image.
size_t record_at(const uint8_t* d, uint8_t letter, uint8_t id) {
    size_t len = size_t(uint16_t(get_be16(d + 2)));
    size_t at = 0;
    while (at + 2 <= len) {
        if (at > 0 && d[at] == letter && d[at + 1] == id) return at;
        int16_t size = 0;
        switch (d[at]) {
        case 'P':
            size =
                int16_t(16 + ((std::strlen(reinterpret_cast<const char*>(d + at + 16)) + 2) & ~1u));
            break;
        case 'Q':
            size =
                int16_t(32 + ((std::strlen(reinterpret_cast<const char*>(d + at + 32)) + 2) & ~1u));
            break;
        case 'T':
            size = get_be16(d + at + 2);
            break;
        case 'U':
            size = 16;
            break;
        default:
            size = 8;
        }
        at += size_t(size);
    }
    return 0;
}

// Hands every byte on to the instrument and keeps the channel messages.
class Tap : public pc::MidiPeer {
  public:
    sim::Instrument* inst = nullptr;
    std::vector<std::pair<uint8_t, uint64_t>> heard;
    void on_byte(uint8_t b, uint64_t us) override {
        if (b == 0xF0) in_sysex = true;
        if (!in_sysex) heard.push_back({b, us});
        if (b == 0xF7) in_sysex = false;
        inst->on_byte(b, us);
    }
    // When the first note-on was heard, 0 for none.
    uint64_t first_note_on() const {
        for (const auto& [b, us] : heard)
            if ((b & 0xF0) == 0x90) return us;
        return 0;
    }

  private:
    bool in_sysex = false;
};

class EditorTest : public ListTest {
  protected:
    const char* message = "none";
    std::vector<uint8_t> block; // an object_buffer of the instrument's objects

    void SetUp() override {
        ListTest::SetUp();
        audition_reset();
        parscreen_reset();
        objwrite_reset();
        list_ctx.print_indent = -2;
        level = 2;
        load_set(5);
        // the programs the directory load found in the instrument
        for (const sim::StoredObject& o : inst.store.objects)
            if (o.type == 80) set_program_slot(o.id, 1);
        // the front end's run window
        run([] { win_on(1, 10, 5, 60, 10, 7, 0); });
        block.assign(obj_buffer_bytes(object_buffer_size), '*');
        init_obj_buffer(buffer());
        // A key far in the future keeps the script from counting as spent
        // while a last write runs.
        hpc.key_at(pc::now_us() + 36'000'000'000ull, 'z');
    }

    mem_obj* buffer() { return reinterpret_cast<mem_obj*>(block.data()); }

    // Keys: plain characters, and {up} {down} {left} {right} {pgup} {pgdn}
    // {esc} {enter} {f1}..{f10} {sf1} (Shift+F1).
    void script(const std::string& keys) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != '{') {
                hpc.key(uint8_t(keys[i]));
                continue;
            }
            size_t end = keys.find('}', i);
            std::string k = keys.substr(i + 1, end - i - 1);
            i = end;
            if (k == "up")
                hpc.ext(pc::scan::up);
            else if (k == "down")
                hpc.ext(pc::scan::down);
            else if (k == "left")
                hpc.ext(pc::scan::left);
            else if (k == "right")
                hpc.ext(pc::scan::right);
            else if (k == "pgup")
                hpc.ext(pc::scan::pgup);
            else if (k == "pgdn")
                hpc.ext(pc::scan::pgdn);
            else if (k == "esc")
                hpc.key(27);
            else if (k == "enter")
                hpc.key('\r');
            else if (k == "sf1")
                hpc.ext(pc::scan::shift_f1);
            else if (k[0] == 'f')
                hpc.ext(pc::scan::f1 + std::stoi(k.substr(1)) - 1);
            else
                ADD_FAILURE() << "key " << k;
        }
    }

    // The object as the front end hands it on: its restore state set afresh.
    void begin_object(uint8_t* d) {
        list_ctx.value = no_value;
        list_ctx.print_depth = 0;
        list_ctx.all_objects = 0;
        list_ctx.not_yet_sent = 1;
        list_ctx.changed = 0;
        list_ctx.play_resolved = 0;
        list_ctx.top_object = d;
        list_top_image(d, uint16_t(get_be16(d + 2)));
    }
    // One edit run with the keys; the editor's result.
    int16_t edit(uint8_t* d, const std::string& keys, int16_t source = 1, bool fresh = true) {
        if (fresh) begin_object(d);
        script(keys);
        int16_t r = run_code([&] {
            return edit_lst_loop(&level, 0, param_table, d, 1, source, &message, entbl, STN, ohsidx,
                                 OHS, extbl, &list_ctx, memory, info, 69);
        });
        watch_screen();
        EXPECT_EQ(level, 2) << "the object window is closed again";
        advance_us(300000); // a reply the host stopped reading
        return r;
    }
    // The object read from the instrument, as the front end reads it.
    uint8_t* instrument_object(int type, int id) {
        EXPECT_GT(run_code([&] {
                      return get_ob(0, 69, buffer(), object_buffer_size, int16_t(type), int16_t(id),
                                    info);
                  }),
                  0);
        return mem_obj_data(buffer());
    }
    uint8_t* memory_object(int type, int id) { return add_memory(bank(type, id), "memory")->data; }
    // The object messages the instrument took, of one message type.
    std::vector<Bytes> requests(uint8_t msg_type) const {
        std::vector<Bytes> out;
        for (const auto* m : received(sim::MsgKind::packet))
            if (m->payload.size() > 1 && m->payload[1] == msg_type) out.push_back(m->payload);
        return out;
    }
    std::vector<Bytes> creates(int type) const {
        std::vector<Bytes> out;
        for (const Bytes& r : requests(im_create_request))
            if (r[2] == type) out.push_back(r);
        return out;
    }
    std::vector<Bytes> chunks(int type) const {
        std::vector<Bytes> out;
        for (const Bytes& r : requests(im_write_chunk))
            if (r[2] == type) out.push_back(r);
        return out;
    }
    const sim::StoredObject& stored(int type, int id) {
        const sim::StoredObject* o = sim::store_answer(inst.store, type, id);
        EXPECT_NE(o, nullptr);
        return *o;
    }
    void clear_log() { inst.log.clear(); }
};

// ---- value steps ----

TEST_F(EditorTest, StepsWrapAtTheLimitsOfANumber) {
    // program field 1: the byte at 4, 0 to 127
    struct Case {
        int start;
        const char* keys;
        int want;
    } cases[] = {
        {125, "f.", 0},   {2, "f,", 127},    {127, ".", 0},       {0, ",", 127},    {10, "...", 13},
        {10, "fff.", 25}, {10, "fffs.", 20}, {10, "fffsss.", 11}, {10, "f.s.", 16}, {126, "ff.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        uint8_t* d = memory_object(80, 10);
        d[4] = uint8_t(c.start);
        int16_t r = edit(d, std::string(c.keys) + "{esc}", 0);
        EXPECT_EQ(d[4], c.want);
        EXPECT_EQ(r, c.start == c.want ? edit_abort_unchanged : edit_abort_changed);
    }
}

TEST_F(EditorTest, StepsOfAnEnumerationWrapOverItsTable) {
    // program field 6: bit 0 of the byte at 9, an enumeration of two values
    struct Case {
        int start;
        const char* keys;
        int want;
    } cases[] = {{0, ".", 1}, {1, ".", 0}, {0, ",", 1}, {1, "..", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + c.keys);
        uint8_t* d = memory_object(80, 10);
        d[9] = uint8_t((d[9] & ~1) | c.start);
        uint8_t rest = d[9] & ~1;
        edit(d, std::string("{down}{right}{right}") + c.keys + "{esc}", 0);
        EXPECT_EQ(d[9] & 1, c.want);
        EXPECT_EQ(d[9] & ~1, rest) << "the other bits stay";
    }
}

TEST_F(EditorTest, TheFrameShowsTheStepAndAReferenceToDescendInto) {
    uint8_t* d = memory_object(80, 10);
    // the program's window is (1,3)-(80,21): its frame is row 3
    EXPECT_EQ(edit(d, "fff{down}{down}{down}sss{up}{esc}", 0), edit_abort_unchanged);
    std::vector<std::string> rows;
    for (const std::string& s : frames())
        if (s.find("Program = Bright Piano") != std::string::npos) rows.push_back(row_of(s, 3));
    ASSERT_FALSE(rows.empty());
    auto seen = [&](const std::string& t, size_t at) {
        for (const std::string& r : rows)
            if (r.compare(at, t.size(), t) == 0) return true;
        return false;
    };
    for (const char* step : {"[Step   5]", "[Step  10]", "[Step  15]"})
        EXPECT_TRUE(seen(step, 68)) << step; // 10 cells left of the inner right edge
    EXPECT_TRUE(seen(" More ", 3)) << "layer 1 can be descended into";
    // back at step 1 and off the reference: the frame's own text
    EXPECT_EQ(rows.back(), rows.front());
    EXPECT_EQ(rows.front().substr(1, 78), std::string(78, char(0xCD)));
}

// ---- typed values ----

TEST_F(EditorTest, TypedValuesAreStoredWithinTheFieldsLimits) {
    struct Case {
        const char* keys;
        int want;
        int16_t result;
        int bells;
    } cases[] = {
        {"12{enter}", 12, edit_abort_changed, 0},
        {"12{esc}", 40, edit_abort_unchanged, 0},
        {"127{enter}", 127, edit_abort_changed, 0},
        {"128{enter}", 40, edit_abort_unchanged, 1}, // out of range: the old value back
        {"-1{enter}", 40, edit_abort_unchanged, 1},
        {"65537{enter}", 40, edit_abort_unchanged, 1},      // not wrapped into the range
        {"4294967308{enter}", 40, edit_abort_unchanged, 1}, // nor by 32 bits
        {"-{enter}", 40, edit_abort_unchanged, 1},          // no number
        {"+7{enter}", 7, edit_abort_changed, 0},
        {"4.", 4, edit_abort_changed, 0}, // the key that ends the number is read by the entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        uint8_t* d = memory_object(80, 10);
        d[4] = 40;
        int bells = hpc.bells();
        int16_t r = edit(d, std::string(c.keys) + "{esc}", 0);
        EXPECT_EQ(d[4], c.want);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(hpc.bells() - bells, c.bells);
    }
}

// ---- the change count, Esc and PgUp ----

TEST_F(EditorTest, EscReturnsWhetherAnythingChangedAndWritesAPendingChangeFirst) {
    struct Case {
        const char* keys;
        int16_t result;
        size_t writes;
    } cases[] = {
        {"{esc}", edit_abort_unchanged, 0},
        {".{esc}", edit_abort_changed, 1},
        {"{pgup}", 0, 0},
        {".{pgup}", 0, 1},
        {".,{pgup}", 0, 0},                 // back at its first value: nothing to write
        {".,{esc}", edit_abort_changed, 0}, // but a field was changed
        {". {esc}", edit_abort_changed, 1}, // written already, nothing pending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clear_log();
        uint8_t* d = instrument_object(80, 10);
        uint8_t was = d[4];
        EXPECT_EQ(edit(d, c.keys), c.result);
        EXPECT_EQ(creates(80).size(), c.writes);
        if (c.writes) {
            EXPECT_EQ(stored(80, 10).data[4], uint8_t(was + 1));
        }
        EXPECT_EQ(list_ctx.not_yet_sent, c.writes || std::strchr(c.keys, ' ') ? 0 : 1);
    }
}

// ---- writing back ----

// A write chunk's length and offset, as the instrument took them.
uint32_t chunk_length(const Bytes& r) {
    return be32_at(r, 4);
}
uint32_t chunk_offset(const Bytes& r) {
    return be32_at(r, 8);
}

TEST_F(EditorTest, OneChangedParameterOfAProgramSentWholeBeforeGoesAlone) {
    uint8_t* d = instrument_object(80, 10);
    uint8_t was = d[4];
    // Space writes the whole program; one change more on the same field goes alone
    EXPECT_EQ(edit(d, ". . {pgup}"), 0);

    ASSERT_EQ(creates(80).size(), 1u);
    std::vector<Bytes> w = chunks(80);
    ASSERT_GE(w.size(), 2u);
    const Bytes single = w.back();
    EXPECT_EQ(chunk_length(single), 1u);
    EXPECT_EQ(chunk_offset(single), 4u);
    ASSERT_EQ(single.size(), 13u);
    EXPECT_EQ(single[12], uint8_t(was + 2));
    EXPECT_EQ(stored(80, 10).data[4], uint8_t(was + 2));
    EXPECT_EQ(stored(80, 10).data, Bytes(d, d + stored(80, 10).data.size()));
    EXPECT_EQ(list_ctx.not_yet_sent, 0);
}

TEST_F(EditorTest, TheWholeProgramGoesAgainWhenTheChangeIsNotTheOneUnderTheCursor) {
    struct Case {
        const char* keys;
        const char* why;
    } cases[] = {
        {". .{right}. {pgup}", "two changes"},
        {". .{right}{left} {pgup}", "moved away and back"},
        {". .{right} {pgup}", "moved away"},
        {". .) {pgup}", "the slot changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clear_log();
        uint8_t* d = instrument_object(80, 10);
        EXPECT_EQ(edit(d, c.keys), 0);
        EXPECT_EQ(creates(80).size(), 2u);
        for (const Bytes& w : chunks(80))
            EXPECT_NE(chunk_length(w), 1u) << "no single parameter";
        EXPECT_EQ(stored(80, 10).data, Bytes(d, d + stored(80, 10).data.size()));
    }
}

TEST_F(EditorTest, BelowSetupVersionFiveEveryWriteIsWhole) {
    info[6] = 4;
    uint8_t* d = instrument_object(80, 10);
    EXPECT_EQ(edit(d, ". . {pgup}"), 0);
    EXPECT_EQ(creates(80).size(), 2u);
    EXPECT_EQ(stored(80, 10).data, Bytes(d, d + stored(80, 10).data.size()));
}

TEST_F(EditorTest, AFailedWholeWriteLeavesTheProgramNotSent) {
    inst.store.ram_capacity = 0; // the create is refused
    uint8_t* d = instrument_object(80, 10);
    Bytes before = stored(80, 10).data;
    // each refusal waits for a key
    EXPECT_EQ(edit(d, ". z. z{esc}"), edit_abort_changed);
    EXPECT_EQ(list_ctx.not_yet_sent, 1);
    EXPECT_TRUE(chunks(80).empty()) << "no single parameter to a program not written";
    EXPECT_EQ(stored(80, 10).data, before);
}

TEST_F(EditorTest, SpaceAndThePlayKeysOnAMemoryObjectSendNothing) {
    Tap tap;
    tap.inst = &inst;
    pc::wire_attach_peer(&tap);
    audition.play_loaded = 1;
    uint8_t* d = memory_object(80, 10);
    uint8_t was = d[4];
    clear_log();
    EXPECT_EQ(edit(d, ". {f1}{sf1}{f9}p{pgup}", 0), 0);
    EXPECT_TRUE(creates(80).empty());
    EXPECT_TRUE(chunks(80).empty());
    EXPECT_EQ(tap.first_note_on(), 0u) << "no note";
    EXPECT_EQ(d[4], uint8_t(was + 1));
}

TEST_F(EditorTest, APlayKeyWritesAPendingChangeBeforeTheNote) {
    Tap tap;
    tap.inst = &inst;
    pc::wire_attach_peer(&tap);
    audition.play_loaded = 1;
    play_table[play_length].value = 0;
    struct Case {
        const char* keys;
        size_t writes;
    } cases[] = {{".{f1}{pgup}", 1}, {"{sf1}{pgup}", 0}, {". {f3}{pgup}", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clear_log();
        tap.heard.clear();
        uint8_t* d = instrument_object(80, 10);
        EXPECT_EQ(edit(d, c.keys), 0);
        ASSERT_EQ(creates(80).size(), c.writes);
        uint64_t note = tap.first_note_on();
        EXPECT_NE(note, 0u) << "the note sounds";
        size_t sent = 0;
        for (const sim::LoggedMessage& m : inst.log) {
            if (m.payload.size() < 2 || m.payload[1] != im_write_chunk) continue;
            EXPECT_LT(m.us, note) << "the object went first";
            sent++;
        }
        EXPECT_EQ(sent > 0, c.writes > 0);
    }
}

// ---- descent ----

TEST_F(EditorTest, AChangeInALayerRecordIsWrittenWithItsProgram) {
    uint8_t* d = instrument_object(80, 10);
    size_t q = record_at(d, 'Q', 1);
    ASSERT_GT(q, 0u);
    uint8_t was = d[q + 3];
    // field 9 names layer 1; in the layer, field 1 is the byte at 3
    EXPECT_EQ(edit(d, "{down}{down}{down}{pgdn}. {pgup}{pgup}"), 0);
    EXPECT_EQ(d[q + 3], uint8_t(was + 1));
    EXPECT_EQ(creates(80).size(), 1u);
    EXPECT_TRUE(creates(81).empty()) << "a record is no object of its own";
    EXPECT_EQ(stored(80, 10).data, Bytes(d, d + stored(80, 10).data.size()));
    EXPECT_EQ(lookup_state.fetch_count, 0) << "the fetch is released";
}

TEST_F(EditorTest, AChangeMadeDownInTheDescentCountsForTheTopObjectsEsc) {
    uint8_t* d = instrument_object(80, 10);
    EXPECT_EQ(edit(d, "{down}{down}{down}{pgdn}.{esc}{esc}"), edit_abort_changed);
    EXPECT_EQ(creates(80).size(), 1u) << "the layer's Esc wrote its program";
}

TEST_F(EditorTest, OneChangedParameterOfARecordGoesAloneAtItsPlaceInTheProgram) {
    uint8_t* d = instrument_object(80, 10);
    size_t q = record_at(d, 'Q', 1);
    EXPECT_EQ(edit(d, "{down}{down}{down}{pgdn}. . {pgup}{pgup}"), 0);
    ASSERT_EQ(creates(80).size(), 1u);
    const Bytes single = chunks(80).back();
    EXPECT_EQ(chunk_length(single), 1u);
    EXPECT_EQ(chunk_offset(single), q + 3);
    EXPECT_EQ(stored(80, 10).data, Bytes(d, d + stored(80, 10).data.size()));
}

TEST_F(EditorTest, AnEnvelopeRecordIsEditedFromItsFirstPair) {
    uint8_t* d = instrument_object(80, 10);
    size_t t = record_at(d, 'T', 1);
    ASSERT_GT(t, 0u);
    Bytes before(d, d + uint16_t(get_be16(d + 2)));
    // field 12 names ENV 1; its fields 1 and 2 are the counts, field 3 the
    // first byte of pair 0 at 6
    EXPECT_EQ(edit(d, "{down}{down}{down}{down}{down}{down}{pgdn}. {pgup}{pgup}"), 0);
    Bytes want = before;
    want[t + 6]++;
    EXPECT_EQ(Bytes(d, d + before.size()), want);
    EXPECT_EQ(stored(80, 10).data, want);
}

TEST_F(EditorTest, DownFromTheLastPairShownPassesToTheRepeatPair) {
    uint8_t* d = instrument_object(80, 10);
    size_t t = record_at(d, 'T', 1);
    Bytes before(d, d + uint16_t(get_be16(d + 2)));
    // c1 = 2: fields 5 to 16 are not shown; field 17 shows pair 1 at 8 and
    // sets the byte after it by its value
    EXPECT_EQ(edit(d, "{down}{down}{down}{down}{down}{down}{pgdn}{down}.{pgup}{esc}"),
              edit_abort_changed);
    EXPECT_EQ(d[t + 8], uint8_t(before[t + 8] + 1));
    EXPECT_EQ(d[t + 9], 0);
    for (size_t i = 0; i < before.size(); ++i)
        if (i != t + 8 && i != t + 9) {
            EXPECT_EQ(d[i], before[i]) << i;
        }
}

TEST_F(EditorTest, PAndF9OpenThePlayParametersOfAnInstrumentObject) {
    audition.play_loaded = 1;
    uint8_t* d = instrument_object(80, 10);
    EXPECT_EQ(edit(d, "p{esc}{f9}{esc}{pgup}"), 0);
    EXPECT_EQ(showings("PARAMETER CHANGE"), 2) << "the play parameters, twice";
    EXPECT_TRUE(creates(80).empty());
}

TEST_F(EditorTest, AValueThatCannotBeStoredNorPutBackEndsTheEdit) {
    uint8_t* d = memory_object(80, 10);
    d[4] = 200; // beyond the field's 127 already
    int16_t r = edit(d, ",", 0);
    EXPECT_EQ(r, -9);
    EXPECT_STREQ(message, "Error Repl prev good value ");
}

TEST_F(EditorTest, ANestedFailureIsShownAndEndsTheOuterEditToo) {
    uint8_t* d = memory_object(80, 10);
    size_t q = record_at(d, 'Q', 1);
    d[q + 3] = 200;
    int16_t r = edit(d, "{down}{down}{down}{pgdn},z", 0);
    EXPECT_EQ(r, -9);
    EXPECT_TRUE(shown("Error From Sub edit"));
    EXPECT_TRUE(shown("Error Repl prev good value Any key"));
    EXPECT_STREQ(message, "Error Repl prev good value ");
    EXPECT_EQ(lookup_state.fetch_count, 0);
    EXPECT_EQ(hpc.keys_left(), 1) << "only the far key is left";
}

TEST_F(EditorTest, AProgramListReferenceOfValueZeroNamesTheFirstList) {
    struct Case {
        int value;
        int list;
    } cases[] = {{0, 1}, {150, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        sim::StoredObject* ps = sim::store_find(inst.store, 92, 1, sim::ram_zone);
        ps->data[32] = uint8_t(c.value >> 8);
        ps->data[33] = uint8_t(c.value);
        uint8_t* d = instrument_object(92, 1);
        clear_log();
        // field 6 at the word at 32
        EXPECT_EQ(edit(d, "{down}{down}{pgdn}{pgup}{pgup}"), 0);
        bool read = false;
        for (const Bytes& q : requests(im_read_request))
            read = read || (q[2] == 94 && q[3] == c.list);
        EXPECT_TRUE(read) << "list " << c.list << " read";
    }
}

TEST_F(EditorTest, ASeparateObjectIsWrittenByItself) {
    // the Master Table's field 13 names velocity map 1
    sim::store_find(inst.store, 66, 16, sim::ram_zone)->data[10] = 1;
    uint8_t* d = instrument_object(66, 16);
    Bytes mt(d, d + 192);
    EXPECT_EQ(edit(d, "{down}{down}{down}{down}{down}{pgdn}. {pgup}{pgup}"), 0);
    ASSERT_EQ(creates(77).size(), 1u);
    EXPECT_TRUE(creates(66).empty());
    EXPECT_EQ(Bytes(d, d + 192), mt) << "the Master Table is unchanged";
    EXPECT_EQ(stored(77, 1).data[4], uint8_t(bank(77, 1)[4]));
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

// Only a write of the top object (a record goes with its program) tells the
// front end that the top object is now in the instrument's RAM.
TEST_F(EditorTest, OnlyAWriteOfTheTopObjectCountsItAsSent) {
    sim::store_find(inst.store, 66, 16, sim::ram_zone)->data[10] = 1;
    struct Case {
        int type, id;
        const char* keys;
        int16_t not_yet_sent;
    } cases[] = {
        {80, 10, "{down}{down}{down}{pgdn}. {pgup}{pgup}", 0},             // its layer record
        {66, 16, "{down}{down}{down}{down}{down}{pgdn}. {pgup}{pgup}", 1}, // a velocity map
        {66, 16, "{down}{down}{down}{down}{down}{pgdn}. {pgup} {pgup}", 0},
        // the Master Table itself, through its channel view
        {66, 16, "{down}{down}{down}{down}{down}{down}{right}{pgdn}. {pgup}{pgup}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        uint8_t* d = instrument_object(c.type, c.id);
        EXPECT_EQ(edit(d, c.keys), 0);
        EXPECT_EQ(list_ctx.not_yet_sent, c.not_yet_sent);
    }
}

TEST_F(EditorTest, AMemoryObjectIsDescendedIntoInTheMemoryList) {
    uint8_t* vm = memory_object(77, 1);
    Bytes before(vm, vm + 156);
    uint8_t* d = memory_object(66, 16);
    d[10] = 1;
    EXPECT_EQ(edit(d, "{down}{down}{down}{down}{down}{pgdn}.{pgup}{esc}", 0), edit_abort_changed);
    Bytes want = before;
    want[4]++;
    EXPECT_EQ(Bytes(vm, vm + 156), want) << "changed in place";
    EXPECT_TRUE(creates(77).empty());
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

TEST_F(EditorTest, AReferenceOfValueZeroIsNotDescendedInto) {
    sim::store_find(inst.store, 66, 16, sim::ram_zone)->data[10] = 0;
    uint8_t* d = instrument_object(66, 16);
    clear_log();
    EXPECT_EQ(edit(d, "{down}{down}{down}{down}{down}{pgdn}{pgup}"), 0);
    EXPECT_TRUE(requests(im_read_request).empty());
}

// ---- channels and list entries ----

// The Master Table's field 16 leads to its channel view, whose first field
// holds a byte per channel from 32 on.
constexpr const char* to_channel_view = "{down}{down}{down}{down}{down}{down}{right}{pgdn}";

TEST_F(EditorTest, LeftAndRightMoveOverTheSixteenChannelsAndWrap) {
    struct Case {
        const char* keys;
        int channel;
    } cases[] = {{"{left}", 16}, {"{left}{right}", 1}, {"{right}{right}", 3}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clear_log();
        uint8_t* d = instrument_object(66, 16);
        Bytes mt = bank(66, 16);
        EXPECT_EQ(edit(d, std::string(to_channel_view) + c.keys + ". {pgup}{pgup}"), 0);
        EXPECT_EQ(common('r', 2, 0), 0) << "the channel view is over";
        ASSERT_EQ(creates(66).size(), 1u) << "the view's object is written";
        Bytes want = mt;
        want[size_t(32 + c.channel - 1)]++;
        EXPECT_EQ(stored(66, 16).data, want);
    }
}

// The channel view is a part of the Master Table being edited: a change made
// there is made in the outer copy, so that the outer write keeps it.
TEST_F(EditorTest, AChangeInTheChannelViewSurvivesTheOuterWrite) {
    uint8_t* d = instrument_object(66, 16);
    Bytes want = bank(66, 16);
    want[8]++;       // Master Tune
    want[32 + 15]++; // channel 16 of the view's first row
    EXPECT_EQ(edit(d, std::string("{right}.{left}") + to_channel_view + "{left}.{esc} {pgup}"), 0);
    EXPECT_EQ(stored(66, 16).data, want);
    EXPECT_EQ(Bytes(d, d + want.size()), want);
    EXPECT_EQ(lookup_state.fetch_count, 0);
}

// The attributes of the last cells of channels 1 and 16 of the channel
// view's first row, each time either changed.
std::vector<std::pair<uint8_t, uint8_t>> channel_cells;
void watch_channels() {
    // the view's window (1,10)-(80,20): its first row of cells at row 13,
    // channel j's 4 columns from 14 + 4j
    uint8_t a = pc::con_cell(17, 13).attr, b = pc::con_cell(77, 13).attr;
    if (channel_cells.empty() || channel_cells.back() != std::make_pair(a, b))
        channel_cells.push_back({a, b});
}

TEST_F(EditorTest, TheChannelLeftIsPaintedPlainAndTheNewOneHighlighted) {
    uint8_t* d = instrument_object(66, 16);
    channel_cells.clear();
    pc::add_service_hook(watch_channels);
    edit(d, std::string(to_channel_view) + "{left}{right}{pgup}{pgup}");
    pc::remove_service_hook(watch_channels);
    uint8_t plain = uint8_t(((param_table[par_list_back].value << 4) & 0x70) |
                            (param_table[par_list_text].value & 0x8F));
    uint8_t lit = uint8_t(((param_table[par_list_back].value << 4) & 0x70) |
                          (param_table[par_list_select].value & 0x8F));
    ASSERT_NE(plain, lit);
    auto at = [&](std::pair<uint8_t, uint8_t> want) {
        for (size_t i = 0; i < channel_cells.size(); ++i)
            if (channel_cells[i] == want) return int(i);
        return -1;
    };
    int first = at({lit, plain}), left = at({plain, lit});
    ASSERT_GE(first, 0) << "channel 1 highlighted first";
    ASSERT_GT(left, first) << "then channel 16 alone";
    bool back = false;
    for (size_t i = size_t(left) + 1; i < channel_cells.size(); ++i)
        back = back || channel_cells[i] == std::make_pair(lit, plain);
    EXPECT_TRUE(back) << "and channel 1 again after Right";
}

TEST_F(EditorTest, TheArrowsMoveOverTheEntriesOfTheProgramLists) {
    auto keys = [](const char* k, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += k;
        return s;
    };
    // the user list (94/2) of 100 entries and the MIDI program list (71/1)
    // of 128, both with their entries from 26 on
    struct Case {
        int type, id;
        std::string keys;
        int entry;
    } cases[] = {
        {94, 2, "", 0},
        {94, 2, "{down}", 16},
        {94, 2, keys("{left}", 10) + "{down}", 10}, // from 90
        {94, 2, keys("{right}", 5) + "{up}", 85},
        {94, 2, "{up}", 96},
        {94, 2, "{left}", 99},
        {94, 2, "{left}{right}", 0},
        {94, 2, keys("{down}", 6) + "{down}", 0}, // from 96
        {71, 1, "{up}", 112},
        {71, 1, "{left}", 127},
        {71, 1, "{left}{down}", 15},
        {71, 1, "{up}{up}{down}", 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.keys);
        uint8_t* d = memory_object(c.type, c.id);
        Bytes before(d, d + uint16_t(get_be16(d + 2)));
        // field 1 is the last entry's index; Down goes to the entries
        edit(d, "{down}" + c.keys + ".{esc}", 0);
        Bytes want = before;
        want[size_t(26 + c.entry)]++;
        EXPECT_EQ(Bytes(d, d + before.size()), want);
    }
}

TEST_F(EditorTest, ALayersSoundBlockIsNotChangedHere) {
    uint8_t* d = memory_object(80, 10);
    size_t q = record_at(d, 'Q', 1);
    Bytes before(d, d + uint16_t(get_be16(d + 2)));
    // layer 1, then its field 9
    int16_t r = edit(d, "{down}{down}{down}{pgdn}{down}{down}{down}.{pgup}{esc}", 0);
    EXPECT_TRUE(shown(" Change not allowed!"));
    EXPECT_EQ(Bytes(d, d + before.size()), before);
    EXPECT_EQ(r, edit_abort_unchanged) << "the refused change is not counted";
    EXPECT_GT(q, 0u);
}

} // namespace
