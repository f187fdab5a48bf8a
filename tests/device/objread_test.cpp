// Reading objects: the image byte for byte through faults, the fit rule of
// the read at its boundary, the not-found and failure paths that leave the
// buffer marked invalid, the interactive form with its hex dump.
#include "object_fixture.h"

namespace {

// A fault armed once the instrument has taken the read request, so that it
// falls on the data chunks after the first.
struct ChunkFault {
    sim::Instrument* inst;
    int sim::Faults::*knob;
    int count;
    bool armed;
};
ChunkFault chunk_fault;

void arm_on_read() {
    ChunkFault& f = chunk_fault;
    if (!f.inst || f.armed) return;
    for (const sim::LoggedMessage& m : f.inst->log) {
        if (m.kind == sim::MsgKind::packet && m.payload.size() > 1 && m.payload[1] == 2) {
            f.inst->faults.*f.knob = f.count;
            f.armed = true;
            return;
        }
    }
}

class ReadTest : public ObjectTest {
  protected:
    void TearDown() override {
        pc::remove_service_hook(arm_on_read);
        chunk_fault = ChunkFault{};
        ObjectTest::TearDown();
    }
    void fault_chunks(int sim::Faults::*knob, int count) {
        chunk_fault = ChunkFault{&inst, knob, count, false};
        pc::add_service_hook(arm_on_read);
    }
    // A program of the given size in RAM, its bytes all different from the buffer's.
    Bytes program_of(uint8_t id, size_t size) {
        Bytes d(size);
        for (size_t i = 0; i < size; i++)
            d[i] = static_cast<uint8_t>(i * 13 + 1);
        d[0] = 'P';
        d[1] = id;
        d[2] = static_cast<uint8_t>(size >> 8);
        d[3] = static_cast<uint8_t>(size);
        sim::store_put(inst.store, 80, id, sim::ram_zone, "Sized", d);
        return d;
    }
    // A valid object left in the buffer by an earlier read.
    void hold_object() {
        ASSERT_EQ(read(80, 11), int16_t(image(80, 11).size()));
        inst.log.clear();
    }
};

std::vector<const sim::StoredObject*> answering(const sim::Store& s) {
    std::vector<const sim::StoredObject*> all;
    for (int type = 65; type <= 95; type++)
        for (const sim::StoredObject* o : sim::store_directory(s, type))
            all.push_back(o);
    return all;
}

} // namespace

TEST_F(ReadTest, EveryObjectOfTheBankArrivesByteForByte) {
    for (const sim::StoredObject* o : answering(inst.store)) {
        SCOPED_TRACE(std::to_string(o->type) + "/" + std::to_string(o->id));
        ASSERT_EQ(read(o->type, o->id), int16_t(o->data.size()));
        EXPECT_EQ(Bytes(data(), data() + o->data.size()), o->data);
        EXPECT_EQ(buffer->dir.type, o->type);
        EXPECT_EQ(buffer->dir.id, o->id);
        EXPECT_EQ(buffer->dir.size, int32_t(o->data.size()));
        EXPECT_EQ(buffer->dir.zone, o->zone);
        EXPECT_EQ(buffer->dir.mark, ' ');
        EXPECT_EQ(buffer->dir.term, 0);
        EXPECT_EQ(buffer->link.data, &buffer->dir);
        EXPECT_EQ(buffer->link.next, nullptr);
        EXPECT_EQ(buffer->dir.data, data());
        std::string name =
            o->type == 66 ? "Master Table" : std::string(o->name, strnlen(o->name, 16));
        EXPECT_EQ(std::string(buffer->dir.name), name);
    }
    EXPECT_EQ(xfer.xfer_buffer, nullptr) << "each read closes its transfer";
}

TEST_F(ReadTest, FaultsOnTheWireStillGiveTheImage) {
    struct Case {
        const char* what;
        int sim::Faults::*knob;
        int count;
        bool on_chunks;
        bool read_again; // the chunk reception failed on the first try
    } cases[] = {
        {"NAK of the request", &sim::Faults::nak_packets, 1, false, false},
        {"NAK of both requests", &sim::Faults::nak_packets, 2, false, false},
        {"dropped chunk", &sim::Faults::drop_packets, 1, true, false},
        {"corrupted chunk", &sim::Faults::corrupt_packets, 1, true, false},
        {"dropped ACK", &sim::Faults::drop_acks, 1, false, false},
        {"chunk dropped four times", &sim::Faults::drop_packets, 4, true, true},
    };
    const Bytes want = image(80, 10);
    ASSERT_GT(want.size(), 232u) << "three chunks at least";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_buffer(object_buffer_size);
        inst.log.clear();
        if (c.on_chunks)
            fault_chunks(c.knob, c.count);
        else
            inst.faults.*c.knob = c.count;
        ASSERT_EQ(read(80, 10), int16_t(want.size()));
        EXPECT_EQ(Bytes(data(), data() + want.size()), want);
        EXPECT_EQ(requests(im_read_request).size(), c.read_again ? 2u : 1u);
        EXPECT_EQ(screen_has(" ReTry"), c.read_again);
        pc::remove_service_hook(arm_on_read);
        inst.faults = sim::Faults{};
        pc::con_clrscr();
    }
}

// The read's own rule: a chunk fits when offset + length + 46 is at most the
// buffer's size.
TEST_F(ReadTest, ReadFitsTheBufferAtItsBoundary) {
    const Bytes want = program_of(20, 240);
    struct Case {
        int16_t bufsize;
        int16_t result;
        size_t refused_at; // the offset of the chunk that did not fit
    } cases[] = {{240, -2, 116}, {285, -2, 232}, {286, 240, 0}, {300, 240, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufsize);
        use_buffer(c.bufsize);
        settle();
        pc::con_clrscr();
        ASSERT_EQ(read(80, 20, c.bufsize), c.result) << hpc.screen();
        if (c.result > 0) {
            EXPECT_EQ(Bytes(data(), data() + 240), want);
        } else {
            EXPECT_TRUE(screen_has("ERROR READING OBJECT - LENGTH LONGER THAN BUFFER!!"));
            EXPECT_TRUE(screen_has("Memory Object Invalid!!"));
            EXPECT_EQ(data()[0], 0) << "marked invalid";
            EXPECT_EQ(Bytes(data() + 2, data() + c.refused_at),
                      Bytes(want.begin() + 2, want.begin() + c.refused_at));
            EXPECT_EQ(data()[c.refused_at], '*') << "nothing of the refused chunk is copied";
        }
    }
}

TEST_F(ReadTest, SizeAbove32767IsReadUnsignedAndRefusedByTheBuffer) {
    Bytes big(40000, 0x11);
    big[0] = 'P';
    big[1] = 30;
    sim::store_put(inst.store, 80, 30, sim::rom_zone, "Huge", big);
    EXPECT_EQ(read(80, 30), -2);
    auto reqs = requests(im_read_request);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(be32_at(reqs[0], 4), 40000u) << "asked for as 40000";
    EXPECT_TRUE(screen_has("ERROR READING OBJECT - LENGTH LONGER THAN BUFFER!!"));
    EXPECT_EQ(data()[0], 0);
}

TEST_F(ReadTest, NotFoundLeavesTheHeaderAndMarksTheDataInvalid) {
    hold_object();
    obj_dir before = buffer->dir;
    EXPECT_EQ(read(80, 99), -2);
    EXPECT_TRUE(screen_has("Error, Type 80.   ID 99  Not Found"));
    EXPECT_TRUE(screen_has("Memory Object Invalid!!"));
    EXPECT_EQ(buffer->dir.type, before.type);
    EXPECT_EQ(buffer->dir.id, before.id);
    EXPECT_EQ(buffer->dir.size, before.size);
    EXPECT_EQ(data()[0], 0);
    EXPECT_EQ(data()[1], 0);
    EXPECT_TRUE(requests(im_read_request).empty());
}

// An object shorter than its own four header bytes is damage, as the object
// file reader counts it: refused, so that no image without its type, id and
// length ever reaches the store or the editor.
TEST_F(ReadTest, AnObjectShorterThanItsHeaderIsRefused) {
    for (size_t size : {1u, 3u}) {
        hold_object();
        obj_dir before = buffer->dir;
        sim::store_put(inst.store, 80, 30, sim::ram_zone, "Tiny", Bytes(size, 'P'));
        EXPECT_EQ(read(80, 30), -2) << size;
        EXPECT_TRUE(screen_has("ERROR READING OBJECT - LENGTH SHORTER THAN A HEADER!!")) << size;
        EXPECT_TRUE(screen_has("Memory Object Invalid!!"));
        EXPECT_EQ(buffer->dir.size, before.size);
        EXPECT_EQ(data()[0], 0);
        EXPECT_TRUE(requests(im_read_request).empty()) << "nothing asked for";
    }
}

// Every failure after the buffer was touched leaves data byte 0 (the type
// letter) at 0, so that the damaged object cannot pass for one.
TEST_F(ReadTest, FailedReadsLeaveTheObjectMarkedInvalid) {
    struct Case {
        const char* what;
        int sim::Faults::*knob;
        int count;
        bool on_chunks;
        int16_t result;
    } cases[] = {
        {"directory entry of the wrong type", &sim::Faults::wrong_type, 4, false, -2},
        {"chunks lost on both tries", &sim::Faults::drop_packets, 8, true, -2},
        {"chunks for another id on both tries", &sim::Faults::wrong_id, 8, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hold_object();
        if (c.on_chunks)
            fault_chunks(c.knob, c.count);
        else
            inst.faults.*c.knob = c.count;
        hpc.keys("    "); // the failure reports wait for keys
        EXPECT_EQ(read(80, 10), c.result);
        EXPECT_EQ(data()[0], 0);
        EXPECT_EQ(data()[1], 0);
        EXPECT_TRUE(screen_has("Memory Object Invalid!!"));
        pc::remove_service_hook(arm_on_read);
        chunk_fault = ChunkFault{};
        inst.faults = sim::Faults{};
        pc::script_clear();
        hold_script();
        settle();
        pc::con_clrscr();
    }
    // and the buffer is then refused for writing
    int16_t id = 0;
    EXPECT_EQ(run_code([&] { return put_ob(&id, 69, data(), 300, 80, 10, device_info); }), -1);
    EXPECT_TRUE(screen_has("NOT ALLOWED, Buffer contains wrong type!"));
}

TEST_F(ReadTest, EscDuringTheReadEndsWithoutASecondTry) {
    fault_chunks(&sim::Faults::drop_packets, 1); // the read then waits for a chunk
    uint64_t start = pc::now_us();
    hpc.key_at(start + 300000, 27);
    EXPECT_EQ(read(80, 10), -2);
    EXPECT_TRUE(screen_has("Operator Abort!"));
    EXPECT_FALSE(screen_has("ReTry"));
    EXPECT_EQ(requests(im_read_request).size(), 1u);
    EXPECT_EQ(data()[0], 0);
}

TEST_F(ReadTest, SendFailureOfTheReadRequestKeepsAnUntouchedObject) {
    hold_object();
    const Bytes kept(data(), data() + image(80, 11).size());
    const std::string kept_name = buffer->dir.name;
    // the directory request passes; four NAKs refuse the read request
    inst.faults.nak_packets = 0;
    struct Arm {
        static void on_dir() {
            ChunkFault& f = chunk_fault;
            if (!f.inst || f.armed) return;
            for (const sim::LoggedMessage& m : f.inst->log)
                if (m.kind == sim::MsgKind::packet && m.payload.size() > 1 && m.payload[1] == 0) {
                    f.inst->faults.nak_packets = 4;
                    f.armed = true;
                }
        }
    };
    chunk_fault = ChunkFault{&inst, &sim::Faults::nak_packets, 4, false};
    pc::add_service_hook(Arm::on_dir);
    hpc.keys(" ");
    EXPECT_EQ(read(80, 10), -1);
    pc::remove_service_hook(Arm::on_dir);
    EXPECT_TRUE(screen_has("NAK Three Times"));
    EXPECT_TRUE(screen_has("Memory Object OK!"));
    EXPECT_EQ(Bytes(data(), data() + kept.size()), kept);
    EXPECT_EQ(std::string(buffer->dir.name), kept_name); // not program 10's name
}

TEST_F(ReadTest, InteractiveFormShowsTheDump) {
    const Bytes want = image(80, 12);
    hpc.keys("PR\r12\r ");
    EXPECT_EQ(read(-1, 0), int16_t(want.size()));
    EXPECT_TRUE(screen_has("TYPE Pr[80],   ID  12   Size  120   Name             Bass"))
        << hpc.screen();
    EXPECT_TRUE(screen_has("Any key for MENU"));
    EXPECT_TRUE(screen_has("50 0c 00 ")) << "the dump starts with the type letter, id, length";
}

TEST_F(ReadTest, InteractiveFormRefusesTypesAndIdsOutOfRange) {
    struct Case {
        const char* keys;
        const char* text;
    } cases[] = {
        {"50\r5\r", "Obj out of range!"},
        {"96\r5\r", "Obj out of range!"},
        {"80\r256\r", "Id out of range!"},
        {"80\r300\r", "Id out of range!"},
        {"80\r-3\r", "Id out of range!"},
        {"80\r0\r", "Id out of range!"},
        {"\x1b", "No Action"},
        {"80\r\x1b", "No Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        pc::con_clrscr();
        hpc.keys(c.keys);
        EXPECT_EQ(read(-1, 0), 0);
        EXPECT_TRUE(screen_has(c.text)) << hpc.screen();
        EXPECT_EQ(transfers(), 0u) << "nothing reaches the instrument";
    }
}

TEST_F(ReadTest, DirectoryRequestForOneObject) {
    uint8_t entry[39] = {};
    EXPECT_EQ(run_code([&] { return dir_req(0, 80, 5, entry, 39); }), 0);
    EXPECT_EQ(entry[1], 1);
    EXPECT_EQ(entry[3], 5);
    EXPECT_EQ(be32_at(Bytes(entry, entry + 12), 8), sim::ram_zone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry + 12)), "My Choir");
    EXPECT_EQ(xfer.xfer_buffer, nullptr);
    // the first attempt's reply lost four times: the request goes again with its number
    inst.faults.drop_packets = 4;
    std::memset(entry, 0, sizeof entry);
    EXPECT_EQ(run_code([&] { return dir_req(0, 80, 11, entry, 39); }), 0);
    EXPECT_EQ(entry[3], 11);
    auto dirs = requests(im_dir_request);
    ASSERT_EQ(dirs.size(), 3u);
}

// Esc on the first attempt fails that attempt like any other failure: the
// request goes once more and its answer counts.
TEST_F(ReadTest, DirectoryRequestAsksAgainAfterEscOnTheFirstAttempt) {
    uint8_t entry[39] = {};
    inst.faults.drop_packets = 1; // the first reply never comes
    esc_after_us(300000);
    EXPECT_EQ(run_code([&] { return dir_req(0, 80, 11, entry, 39); }), 0);
    EXPECT_EQ(entry[3], 11);
    EXPECT_EQ(requests(im_dir_request).size(), 2u);
}

// An instrument whose chunks skip part of the object and still end it: the
// bytes between them would be what the buffer held before. It either leaves
// the second chunk out, or sends the first one again in its place, so that
// the bytes received add up to the object's size.
sim::Instrument* skipping = nullptr;
bool repeat_first = false;
void skip_second_chunk() {
    sim::ReplyStream& s = skipping->stream;
    if (s.payloads.size() < 3 || s.payloads[0].size() < 2 || s.payloads[0][1] != im_data_chunk)
        return;
    if (repeat_first)
        s.payloads[1] = s.payloads[0];
    else
        s.payloads.erase(s.payloads.begin() + 1);
    skipping = nullptr;
    pc::remove_service_hook(skip_second_chunk);
}

TEST_F(ReadTest, ChunksThatEndBeforeTheObjectLeaveItInvalid) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "the first chunk again in place of the second" : "one left out");
        program_of(40, 400);
        inst.stream.payloads.clear(); // the last read's reply is done with
        skipping = &inst;
        repeat_first = repeat;
        pc::add_service_hook(skip_second_chunk);
        hpc.keys(" ");
        EXPECT_EQ(read(80, 40), -2);
        pc::remove_service_hook(skip_second_chunk);
        EXPECT_EQ(skipping, nullptr) << "the chunk was not taken out";
        EXPECT_TRUE(screen_has("ERROR READING OBJECT - LENGTH SHORTER THAN EXPECTED!!"));
        EXPECT_TRUE(screen_has("Memory Object Invalid!!"));
        EXPECT_EQ(requests(im_read_request).size(), repeat ? 2u : 1u) << "no second try";
        EXPECT_EQ(data()[0], 0);
        EXPECT_EQ(data()[1], 0);
    }
}

// 173 chunks: the packet numbers of the reply wrap round more than once.
TEST_F(ReadTest, ObjectOfMoreThan128ChunksArrivesWhole) {
    const Bytes want = program_of(40, 20000);
    ASSERT_EQ(read(80, 40), 20000);
    EXPECT_EQ(Bytes(data(), data() + 20000), want);
}
