// The simulated instrument's default bank as the host reads it: each object's
// header and name where its type row says, the Master Table's SysEx ID and
// channel entries, the program lists' header words, a program's records; and
// the store's rules for in-place writes.
#include "bank_records.h"
#include "object_fixture.h"

namespace {

class BankTest : public ObjectTest {};

using banktest::be16;
using banktest::record_size;

} // namespace

TEST_F(BankTest, EveryObjectHasItsHeaderAndItsNameWhereItsTypeRowSays) {
    for (const sim::StoredObject& o : inst.store.objects) {
        SCOPED_TRACE(std::to_string(o.type) + "/" + std::to_string(o.id));
        // Checked first, since the next three lines read bytes 0 to 3.
        ASSERT_GE(o.data.size(), 4u);
        EXPECT_EQ(o.data[0], o.type);
        EXPECT_EQ(o.data[1], o.id);
        // The length word counts the whole image, its own four header bytes included.
        EXPECT_EQ(size_t(be16(o.data, 2)), o.data.size());
        const param_rec* row = nullptr;
        for (int r = type_row; r < par_end_row; r++)
            if (param_table[r].min == o.type) row = &param_table[r];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, 1) << "its type is enabled, so the load lists it";
        // The row's max is the name's offset in the data; 0 marks a type whose data holds no name
        // to compare.
        if (row->max == 0) continue;
        std::string in_data(reinterpret_cast<const char*>(o.data.data() + row->max));
        // A name of 16 characters fills the store's field without a closing zero, so strnlen
        // bounds the read.
        EXPECT_EQ(in_data, std::string(o.name, strnlen(o.name, 16)));
    }
}

TEST_F(BankTest, MasterTableCarriesTheSysexIdAndTheChannels) {
    Bytes mt = image(66, 16);
    ASSERT_EQ(mt.size(), 192u) << "fits the 240-byte Master Table buffer";
    EXPECT_EQ(mt[6], 0);
    EXPECT_EQ(be16(mt, 160), 0);
    // Channel c has its word at 160 + 2 * (c - 1), so channel 2 is at 162 and channel 3 at 164.
    EXPECT_EQ(be16(mt, 162), 1);
    EXPECT_EQ(be16(mt, 164), 100) << "channel 3 plays entry 100: list 2, index 0";
    EXPECT_EQ(mt[32 + 2], 10) << "the same program for engines below 5";
    // Channel 2's entry 1 gives program 2 and channel 3's entry 100 gives program 10; the others
    // stand at entry 0, which is program 1.
    const int programs[16] = {1, 2, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int c = 1; c <= 16; c++)
        EXPECT_EQ(sim::rule_channel_program(inst.store, c), programs[c - 1]) << c;
    // Below engine 5 the rule takes the program id from byte 32 + 2 instead of going through a
    // list, and must reach the same program.
    inst.store.engine_major = 4;
    EXPECT_EQ(sim::rule_channel_program(inst.store, 3), 10);
    // The store's own object is changed, so the image is fetched again: mt is a copy and keeps the
    // old id.
    sim::store_follow_sysex_id(inst.store, 7);
    EXPECT_EQ(image(66, 16)[6], 7);
}

TEST_F(BankTest, ProgramListsHoldTheirHeaderWordsAndEntries) {
    struct Case {
        int type, id;
        int last;
        std::vector<int> first;
    } cases[] = {{94, 1, 99, {1, 2, 3, 4, 5, 0}},
                 {94, 2, 99, {10, 11, 12, 5, 0}},
                 {71, 1, 127, {1, 2, 3, 4, 5, 10, 11, 12, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bytes pl = image(c.type, c.id);
        ASSERT_LE(pl.size() + 46, 270u) << "fits the program-list buffer";
        EXPECT_EQ(be16(pl, 6), c.last);
        // The word at 8 is an offset counted from byte 8, hence the 8 added back.
        size_t at = size_t(be16(pl, 8)) + 8;
        // The word at 6 is the last index, not a count: 99 means 100 entries, and the image ends
        // right behind them.
        EXPECT_EQ(pl.size(), at + size_t(c.last) + 1);
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_EQ(pl[at + i], c.first[i]) << i;
    }
}

TEST_F(BankTest, ProgramsAreWholeRecordsEndToEnd) {
    for (const sim::StoredObject& o : inst.store.objects) {
        if (o.type != 80) continue;
        SCOPED_TRACE(o.id);
        size_t at = 0;
        int records = 0;
        while (at < o.data.size()) {
            size_t n = record_size(o.data, at);
            // A size of 0 would keep the walk at the same place for ever, so it has to end the
            // test.
            ASSERT_GT(n, 0u) << "a record letter at " << at;
            at += n;
            records++;
        }
        // A last record that claims more bytes than are left also ends the loop, but with at
        // beyond the size.
        EXPECT_EQ(at, o.data.size());
        EXPECT_GE(records, 8) << "the program's own record and one layer's";
    }
}

TEST_F(BankTest, SongsEndWithTheEndOfTrack) {
    for (int id : {1, 2}) {
        Bytes s = image(91, id);
        ASSERT_GT(s.size(), 12u);
        // A delta time of 0, then the MIDI file's End of Track event FF 2F 00.
        EXPECT_EQ(Bytes(s.end() - 4, s.end()), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
    }
}

// A write chunk without a create changes only a RAM program in place.
TEST_F(BankTest, SingleChunkWritesOnlyIntoARamProgram) {
    struct Case {
        int type, id;
        bool changed;
    } cases[] = {{80, 11, true}, {80, 1, false}, {77, 1, false}, {80, 77, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.id));
        Bytes before = image(c.type, c.id);
        uint8_t chunk[22] = {};
        // The two bytes lie in the buffer at the offset they have in the object, 20; the zeros
        // before them must not reach the object.
        chunk[20] = 0x7E;
        chunk[21] = 0x7D;
        int16_t r = run_code([&] {
            int16_t rc = xfer_setup(0, 69, 256);
            if (rc != 0) return rc;
            uint8_t reply[reply_buffer];
            rc = inst_msg(im_write_chunk, int16_t(c.type), int16_t(c.id), 2, 20, chunk);
            if (rc == 0)
                rc = wait_inst_msg(im_write_done, int16_t(c.type), int16_t(c.id), reply,
                                   reply_buffer);
            // Reached after a failed send or wait too, so that the next case can set up its own
            // transfer.
            xfer_close();
            // A positive answer counts as success; only negative codes are passed on.
            return rc < 0 ? rc : int16_t(0);
        });
        EXPECT_EQ(r, 0) << "answered in every case";
        Bytes after = image(c.type, c.id);
        if (c.changed) {
            EXPECT_EQ(after[20], 0x7E);
            EXPECT_EQ(after[21], 0x7D);
            EXPECT_EQ(Bytes(after.begin(), after.begin() + 20),
                      Bytes(before.begin(), before.begin() + 20));
        } else {
            EXPECT_EQ(after, before);
        }
    }
}
