// Object messages of types 0 to 9 over the store.
#include "fixture.h"

using namespace simtest;

namespace {

// Plays a whole host: exchange sends a request, checks the numbers in both directions and
// acknowledges each reply, and write_object builds a complete write out of such exchanges.
class SimObjects : public SimTest {
  protected:
    // Neither count wraps at 127 here, so a test has to stay within 128 packets each way.
    uint8_t seq = 0;    // host's next packet
    uint8_t expect = 0; // host's next expected reply

    void SetUp() override { sync(); }
    // One request and every reply packet, each acknowledged.
    std::vector<Bytes> exchange(const Bytes& req) {
        auto a = ask(seq++, req);
        EXPECT_EQ(a.at(0), reply_ack(static_cast<uint8_t>(seq - 1)));
        std::vector<Bytes> replies;
        // The list grows while the loop runs, because each ACK may release another packet; the
        // loop ends when an ACK brings nothing more. It goes by index, since push_back can
        // invalidate iterators. Index 0 is the instrument's ACK, not a reply.
        for (size_t i = 1; i < a.size(); i++) {
            EXPECT_EQ(a[i][5], expect);
            replies.push_back(payload_of(a[i]));
            send(ack(expect++));
            for (const Bytes& more : answers())
                a.push_back(more);
        }
        return replies;
    }
    void write_object(uint8_t type, uint8_t id, const Bytes& data) {
        auto r = exchange(request(4, type, id, static_cast<uint32_t>(data.size())));
        ASSERT_EQ(r.size(), 1u);
        // The instrument answers a create with the size it grants, and the write makes sense only
        // if that is the full size. A failed ASSERT leaves this helper, not the test that called
        // it.
        ASSERT_EQ(be32(r[0], 4), data.size());
        for (uint32_t at = 0;; at += 116) {
            // The min keeps the unsigned subtraction from wrapping. For 300 bytes, at runs through
            // 0, 116, 232 and 348, and the lengths are 116, 116, 68 and 0.
            uint32_t left =
                static_cast<uint32_t>(data.size()) - std::min<uint32_t>(at, data.size());
            uint32_t len = std::min<uint32_t>(116, left);
            Bytes req = request(6, type, id, len, len ? at : 0);
            req.insert(req.end(), data.begin() + at, data.begin() + at + len);
            r = exchange(req);
            // The empty chunk closes the write and is the one that gets a reply, checked below.
            // Chunks with data inside a create are just acknowledged.
            if (len == 0) break;
            EXPECT_TRUE(r.empty());
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(Bytes(r[0].begin(), r[0].begin() + 4), (Bytes{0x64, 7, type, id}));
    }
};

// Builds an object with its size at bytes 2 and 3 and its name from byte 16, where the store finds
// it for the directory. It needs at least 4 bytes. At size 20 four letters of the name fit, and
// the last of them is then overwritten by 0xA5.
Bytes program(uint8_t id, const char* name, size_t size) {
    Bytes d(size, 0x11);
    d[0] = 'P';
    d[1] = id;
    d[2] = static_cast<uint8_t>(size >> 8);
    d[3] = static_cast<uint8_t>(size);
    for (size_t i = 0; name[i] && i < 16 && 16 + i < size; i++)
        d[16 + i] = static_cast<uint8_t>(name[i]);
    d[size - 1] = 0xA5; // a byte with bit 7 set at the end
    return d;
}

} // namespace

TEST_F(SimObjects, DirectoryListsEachIdOnceRamBeforeRom) {
    sim::store_put(inst.store, 80, 2, sim::rom_zone, "Rom Two", Bytes(30));
    sim::store_put(inst.store, 80, 2, sim::ram_zone, "Ram Two", Bytes(40));
    sim::store_put(inst.store, 80, 1, sim::rom_zone, "Rom One", Bytes(50));
    sim::store_put(inst.store, 71, 1, sim::ram_zone, "Other type", Bytes(10));
    auto r = exchange(request(0, 80, 0));
    // ID 2 is in both zones, and its RAM copy hides the ROM one. That leaves IDs 1 and 2 plus the
    // end mark with ID 0; the object of type 71 is not listed.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][3], 1);
    EXPECT_EQ(be32(r[0], 8), sim::rom_zone);
    EXPECT_EQ(r[1][3], 2);
    EXPECT_EQ(be32(r[1], 4), 40u);
    EXPECT_EQ(be32(r[1], 8), sim::ram_zone);
    EXPECT_EQ(std::string(r[1].begin() + 12, r[1].begin() + 19), "Ram Two");
    EXPECT_EQ(r[2][3], 0);
}

TEST_F(SimObjects, WriteThenReadGivesTheSameBytes) {
    Bytes d = program(5, "Grand", 300);
    write_object(80, 5, d);
    auto e = exchange(request(0, 80, 5));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(be32(e[0], 4), 300u);
    EXPECT_EQ(be32(e[0], 8), sim::ram_zone);
    EXPECT_EQ(std::string(e[0].begin() + 12, e[0].begin() + 17), "Grand");
    auto chunks = exchange(request(2, 80, 5, 300));
    ASSERT_EQ(chunks.size(), 4u); // 116, 116, 68, then the empty chunk
    Bytes back(300);
    for (const Bytes& c : chunks) {
        uint32_t len = be32(c, 4), at = be32(c, 8);
        EXPECT_EQ(c[1], 3);
        ASSERT_LE(at + len, 300u);
        // Each chunk is placed by the offset it carries, not by the order of arrival.
        std::copy(c.begin() + 12, c.begin() + 12 + len, back.begin() + at);
    }
    EXPECT_EQ(be32(chunks[3], 4), 0u);
    EXPECT_EQ(back, d);
}

TEST_F(SimObjects, CreateBeyondRamIsGrantedTheRoomLeft) {
    inst.store.ram_capacity = 100;
    sim::store_put(inst.store, 80, 1, sim::ram_zone, "A", Bytes(70));
    auto r = exchange(request(4, 80, 2, 40));
    // 100 bytes of RAM less the 70 in use leave 30, so a request for 40 is granted 30. The next
    // create gets all 100: its own old copy no longer counts, nor does the unfinished create of
    // object 2.
    EXPECT_EQ(be32(r.at(0), 4), 30u);
    r = exchange(request(4, 80, 1, 100)); // replacing the RAM copy frees its room
    EXPECT_EQ(be32(r.at(0), 4), 100u);
}

TEST_F(SimObjects, RefusedCreateLeavesNoWriteInProgress) {
    inst.store.ram_capacity = 100;
    exchange(request(4, 80, 8, 20));
    // The grant of 100 is less than the 200 asked for, so nothing is started. It also ends the
    // 20-byte write opened just before, and the closing chunk then has nothing to store.
    EXPECT_EQ(be32(exchange(request(4, 80, 8, 200)).at(0), 4), 100u);
    exchange(request(6, 80, 8, 0, 0));
    EXPECT_EQ(sim::store_find(inst.store, 80, 8, sim::ram_zone), nullptr);
}

TEST_F(SimObjects, SingleChunkWithoutCreateChangesTheObjectAndIsAnswered) {
    sim::store_put(inst.store, 80, 4, sim::ram_zone, "P", Bytes(40, 0));
    // With no create before it, a chunk goes straight into the stored object and is answered at
    // once with type 7. It changes bytes 20 and 21 and needs no empty chunk to finish.
    Bytes req = request(6, 80, 4, 2, 20);
    req.push_back(0x81);
    req.push_back(0x02);
    auto r = exchange(req);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], 7);
    const sim::StoredObject* o = sim::store_answer(inst.store, 80, 4);
    EXPECT_EQ(o->data[20], 0x81);
    EXPECT_EQ(o->data[21], 0x02);
}

TEST_F(SimObjects, DeleteTellsWhatAnswersAfterwards) {
    sim::store_put(inst.store, 80, 3, sim::rom_zone, "Rom", Bytes(30));
    sim::store_put(inst.store, 80, 3, sim::ram_zone, "Ram", Bytes(40));
    sim::store_put(inst.store, 80, 4, sim::ram_zone, "Ram", Bytes(50));
    // The order matters. The first delete of ID 3 removes the RAM copy and uncovers the ROM one,
    // and the second shows that ROM cannot be deleted. ID 4 was in RAM only and ID 9 never
    // existed, so both report size and zone 0.
    struct Case {
        uint8_t id;
        uint32_t size, zone;
    } cases[] = {{3, 30, sim::rom_zone}, {3, 30, sim::rom_zone}, {4, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        auto r = exchange(request(8, 80, c.id));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][1], 9);
        EXPECT_EQ(be32(r[0], 4), c.size) << int(c.id);
        EXPECT_EQ(be32(r[0], 8), c.zone) << int(c.id);
    }
}

TEST_F(SimObjects, ReadOfAMissingObjectIsOnlyTheEmptyChunk) {
    auto r = exchange(request(2, 80, 77, 100));
    // The single reply is the same empty chunk that ends a normal read.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(be32(r[0], 4), 0u);
}

TEST_F(SimObjects, ResentWriteChunkIsWrittenOnce) {
    Bytes d = program(6, "Twice", 20);
    exchange(request(4, 80, 6, 20));
    Bytes req = request(6, 80, 6, 20, 0);
    req.insert(req.end(), d.begin(), d.end());
    // Uses ask, not exchange, because exchange would advance seq and the second packet would no
    // longer be a resend. The chunk carries its offset, so writing it again puts the same 20 bytes
    // in the same place.
    ask(seq, req);
    ask(seq, req); // same number: ACKed and written again
    seq++;
    auto r = exchange(request(6, 80, 6, 0, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(sim::store_answer(inst.store, 80, 6)->data, d);
}

TEST_F(SimObjects, LogKeepsEveryDecodedRequest) {
    exchange(request(0, 66, 16));
    auto it = std::find_if(inst.log.begin(), inst.log.end(), [](const sim::LoggedMessage& m) {
        return m.kind == sim::MsgKind::packet;
    });
    ASSERT_NE(it, inst.log.end());
    EXPECT_EQ(it->payload, request(0, 66, 16));
    EXPECT_EQ(inst.count(sim::MsgKind::ack), 1u);
}

TEST_F(SimObjects, RequestCutShortIsNotTaken) {
    exchange(request(4, 80, 7, 20));
    Bytes full = request(6, 80, 7, 0, 0);
    // A whole request has 4 bytes for types 0 and 8, 8 for type 4, and 12 for types 2 and 6, plus
    // the data for type 6. So {6, 20, 12} has a full header but none of its 20 bytes.
    struct Case {
        uint8_t type;
        uint32_t length;
        size_t keep; // bytes of the request that arrive
    } cases[] = {{6, 0, 8},  {6, 0, 11},  {6, 20, 12}, {4, 20, 5},
                 {4, 20, 7}, {2, 20, 10}, {8, 0, 3},   {0, 0, 2}};
    for (const Case& c : cases) {
        Bytes req = request(c.type, 80, 7, c.length, 0);
        req.resize(c.keep);
        // The packets themselves are sound, so each still gets the ACK that exchange checks for;
        // it is the request inside that is ignored.
        EXPECT_TRUE(exchange(req).empty()) << int(c.type) << " cut to " << c.keep;
    }
    EXPECT_EQ(sim::store_find(inst.store, 80, 7, sim::ram_zone), nullptr)
        << "the write in progress was not committed";
    // The write opened at the start has outlived all the cut requests, and a whole closing chunk
    // now stores the object at its created size of 20.
    auto r = exchange(full);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(sim::store_answer(inst.store, 80, 7)->data.size(), 20u);
}
