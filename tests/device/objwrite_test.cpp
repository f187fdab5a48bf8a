// Creating, writing and deleting objects: the chunks of a write, a short
// grant, the Master Table's SysEx ID, data byte 1, the program slots, the ROM
// refusal, a RAM object over a ROM one, a program a channel selects, and the
// results the callers tell apart.
#include "object_fixture.h"

#include "shell/slots.h"

namespace {

// Each test starts from a fresh default bank, so writes do not carry from one test to the next.
// Cases looped inside one test do share the instrument, its log and the slots.
class WriteTest : public ObjectTest {
  protected:
    // Handed to put_ob by address, so the callee can change it. The Master Table tests check that
    // it is still 0 afterwards.
    int16_t device_id = 0;

    // Bytes 0 to 3 are the header: type, id and the size high byte first, so 300 gives 01 2c. The
    // size must be at least 4, since these bytes are stored without a check. The filler steps by
    // 5, so data shifted by one chunk of 116 does not match.
    Bytes object(uint8_t type, uint8_t id, size_t size) {
        Bytes d(size);
        for (size_t i = 0; i < size; i++)
            d[i] = static_cast<uint8_t>(i * 5 + 3);
        d[0] = type;
        d[1] = id;
        d[2] = static_cast<uint8_t>(size >> 8);
        d[3] = static_cast<uint8_t>(size);
        return d;
    }
    // Takes the data by non-const reference because put_ob gets a writable pointer and data byte 1
    // changes during a write. The size goes through int16_t, so objects here must stay below 32768
    // bytes.
    int16_t put(Bytes& d, int16_t type, int16_t id) {
        return run_code([&] {
            return put_ob(&device_id, 69, d.data(), int16_t(d.size()), type, id, device_info);
        });
    }
    int16_t del(int16_t type, int16_t id) {
        return run_code([&] { return del_ob(0, 69, type, id, device_info); });
    }
    // Length and offset of each write chunk the instrument took.
    std::vector<std::pair<uint32_t, uint32_t>> chunks() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // In a write chunk the length is the big-endian word at byte 4 and the offset the one at
        // byte 8, so a request must hold at least 12 bytes.
        for (const Bytes& r : requests(im_write_chunk))
            out.emplace_back(be32_at(r, 4), be32_at(r, 8));
        return out;
    }
};

using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace

TEST_F(WriteTest, ChunksOfAtMost116EndedByAnEmptyOne) {
    struct Case {
        size_t size;
        Chunks sent;
    } cases[] = {
        {300, {{116, 0}, {116, 116}, {68, 232}, {0, 0}}},
        {116, {{116, 0}, {0, 0}}},
        {117, {{116, 0}, {1, 116}, {0, 0}}},
        {232, {{116, 0}, {116, 116}, {0, 0}}},
    };
    // 300 bytes go out as 116 + 116 + 68. The closing chunk has length 0 and also offset 0, not
    // the total size, and it is sent even when the size is an exact multiple, as with 232.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // requests() scans the whole log, so the chunks of the previous case would be counted
        // again without this.
        inst.log.clear();
        Bytes d = object('E', 3, c.size);
        ASSERT_EQ(put(d, 69, 3), 0) << hpc.screen();
        EXPECT_EQ(chunks(), c.sent);
        ASSERT_EQ(requests(im_create_request).size(), 1u);
        EXPECT_EQ(be32_at(requests(im_create_request)[0], 4), c.size);
        EXPECT_EQ(image(69, 3), d) << "the instrument holds it as sent";
        EXPECT_EQ(sim::store_answer(inst.store, 69, 3)->zone, sim::ram_zone);
        EXPECT_EQ(xfer.xfer_buffer, nullptr);
    }
}

TEST_F(WriteTest, DataByte1CarriesTheIdAndIsRestored) {
    // The buffer says 99 and the write asks for 7, so the id sent and the id restored can be told
    // apart.
    Bytes d = object('P', 99, 120);
    ASSERT_EQ(put(d, 80, 7), 0);
    EXPECT_EQ(image(80, 7)[1], 7) << "written under the id asked for";
    EXPECT_EQ(d[1], 99) << "the caller's data as it was";
}

TEST_F(WriteTest, ShortGrantCreatesNothing) {
    // Leaves exactly 100 bytes free. The 300 asked for are then granted as 100, the number the
    // first message reports.
    inst.store.ram_capacity = sim::store_ram_used(inst.store) + 100;
    Bytes d = object('P', 20, 300);
    hpc.keys(" ");
    EXPECT_EQ(put(d, 80, 20), -2);
    EXPECT_TRUE(screen_has("ERROR, ID NOT CREATED (size rtnd = 100)"));
    EXPECT_TRUE(screen_has("LOW MEM in DEVICE?    (size reqd = 300)"));
    EXPECT_TRUE(chunks().empty());
    EXPECT_EQ(sim::store_answer(inst.store, 80, 20), nullptr);
    EXPECT_EQ(d[1], 20);
    // Slot 10 + id belongs to a program id. It must stay 0 here, or program 20 would count as
    // present though it was never created.
    EXPECT_EQ(common('r', 10 + 20, 0), 0);
}

// A RAM copy replaces the RAM object and stands over the ROM one.
TEST_F(WriteTest, WritingReplacesRamAndShadowsRom) {
    Bytes over_rom = object('P', 3, 150);
    ASSERT_EQ(put(over_rom, 80, 3), 0);
    EXPECT_EQ(image(80, 3), over_rom);
    // store_find looks in one given zone, while store_answer gives the object that answers for the
    // id, here the RAM copy.
    EXPECT_NE(sim::store_find(inst.store, 80, 3, sim::rom_zone), nullptr) << "ROM stays beneath";
    Bytes replace = object('P', 11, 90);
    ASSERT_EQ(put(replace, 80, 11), 0);
    EXPECT_EQ(image(80, 11), replace);
}

TEST_F(WriteTest, ProgramSlotAndCacheSlotsFollowTheWrite) {
    struct Case {
        uint8_t type;
        uint8_t id;
        int16_t slot;
        int16_t before, after;
    } cases[] = {
        {'P', 30, 10 + 30, 0, 1}, // a new program id is now in the instrument
        {'B', 16, 0, 1, 0},       // the cached Master Table is stale
        {'^', 3, 1, 1, 0},        // the program-list directory is stale
        {'G', 2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Preset to the opposite of the expected value, so the check fails if the write leaves the
        // slot alone.
        common('w', c.slot, c.before);
        Bytes d = object(c.type, c.id, c.type == 'B' ? 192 : 60);
        // The filler would put 6 * 5 + 3 = 33 here, which differs from the instrument's 0 and
        // would call for a SysEx ID change before the write.
        if (c.type == 'B') d[6] = 0; // the SysEx ID the instrument has
        ASSERT_EQ(put(d, c.type, c.id), 0) << hpc.screen();
        EXPECT_EQ(common('r', c.slot, 0), c.after);
    }
}

TEST_F(WriteTest, MasterTableWithTheSameSysexIdIsWrittenAsItIs) {
    Bytes mt = image(66, 16);
    mt[40] = 0x11;
    ASSERT_EQ(put(mt, 66, 16), 0);
    EXPECT_EQ(image(66, 16), mt);
    EXPECT_EQ(device_id, 0);
    EXPECT_EQ(inst.count(sim::MsgKind::button), 0u) << "no panel presses";
}

// The SysEx ID change fails: told it is an engine below 5, the panel walks
// 8 pages and does not come to the SysX ID page. Nothing is written.
TEST_F(WriteTest, MasterTableWithAnotherSysexIdNeedsTheChangeFirst) {
    Bytes mt = image(66, 16);
    // Byte 6 of a Master Table is its SysEx ID. 5 against the instrument's 0 makes the change
    // necessary before any transfer.
    mt[6] = 5;
    // Differs from the id 16 being written, so a byte 1 left at the written id would show.
    mt[1] = 77;
    device_info[4] = 4;
    hpc.keys("  ");
    int16_t r = put(mt, 66, 16);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(screen_has("ch_sys_exc Abort, returned -78"));
    EXPECT_EQ(transfers(), 0u);
    EXPECT_EQ(image(66, 16)[6], 0);
    EXPECT_EQ(mt[1], 77) << "data byte 1 restored";
    EXPECT_EQ(device_id, 0);
    EXPECT_EQ(inst.settings.device_id, 0);
}

TEST_F(WriteTest, RefusalsBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        uint8_t letter;
        int16_t type, id;
        const char* keys;
        const char* text;
    } cases[] = {
        {"type below 65", 'P', 64, 5, "", "Obj out of range!"},
        {"type above 95", 'P', 96, 5, "", "Obj out of range!"},
        {"id 0", 'P', 80, 0, "", "Id out of range!"},
        {"id 256", 'P', 80, 256, "", "Id out of range!"},
        {"negative id", 'P', 80, -4, "", "Id out of range!"},
        {"data of another type", 'Q', 80, 5, "", "NOT ALLOWED, Buffer contains wrong type!"},
        {"typed id 300", 'P', -1, 0, "80\r300\r", "Id out of range!"},
        {"typed id -2", 'P', -1, 0, "80\r-2\r", "Id out of range!"},
        {"typed type 50", 'P', -1, 0, "50\r5\r", "Obj out of range!"},
        {"typed type of other data", 'P', -1, 0, "81\r5\r", "NOT ALLOWED"},
    };
    // A type of -1 selects the interactive form, which takes type and id from the keys. The range
    // check comes before the comparison with the data's letter: type 64 with 'P' data reports the
    // range, not the wrong type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::con_clrscr();
        hpc.keys(c.keys);
        Bytes d = object(c.letter, 5, 40);
        EXPECT_EQ(put(d, c.type, c.id), -1);
        EXPECT_TRUE(screen_has(c.text)) << hpc.screen();
        EXPECT_EQ(transfers(), 0u);
        EXPECT_EQ(d[1], 5);
    }
}

// Esc in the interactive form writes nothing and says so: not 0.
TEST_F(WriteTest, EscInTheInteractiveFormIsNotAWrite) {
    // The first string leaves at the type prompt, the second at the id prompt after a valid type.
    for (const char* keys : {"\x1b", "80\r\x1b"}) {
        SCOPED_TRACE(keys);
        hpc.keys(keys);
        Bytes d = object('P', 5, 40);
        EXPECT_EQ(put(d, -1, 0), -1);
        EXPECT_TRUE(screen_has("No Action"));
        EXPECT_EQ(transfers(), 0u);
    }
}

TEST_F(WriteTest, InteractiveWriteNamesWhatWasCreated) {
    // The type prompt takes the two-letter name as well as the number 80. The id typed, 33,
    // replaces the buffer's 1 in what the instrument stores.
    hpc.keys("PR\r33\r");
    Bytes d = object('P', 1, 50);
    EXPECT_EQ(put(d, -1, 0), 0);
    EXPECT_TRUE(screen_has("TYPE Pr[80],  ID 33  Created in Expander #0 !!")) << hpc.screen();
    EXPECT_EQ(image(80, 33)[1], 33);
}

// The memory list's copy into the instrument lists only what was written.
TEST_F(WriteTest, AddDevObjListsNothingThatWasNotWritten) {
    Bytes mt = image(66, 16);
    // Asks for a SysEx ID other than the instrument's 0. The put then fails, err turns negative
    // and the list root stays null.
    mt[6] = 9;
    std::vector<uint8_t> block(obj_buffer_bytes(400));
    auto* src = reinterpret_cast<mem_obj*>(block.data());
    init_obj_buffer(src);
    // No read filled this buffer, so its directory entry is set by hand. The type and id reported
    // in the stop message match these values.
    src->dir.type = 66;
    src->dir.id = 16;
    src->dir.size = int32_t(mt.size());
    std::memcpy(mem_obj_data(src), mt.data(), mt.size());
    hpc.keys("  ");
    chain_link* root = nullptr;
    int16_t err = 0;
    // Uses hpc.run directly because the result is a list pointer, kept through the capture. The
    // returned check shows that the call came back by itself.
    int how =
        hpc.run([&] { root = add_dev_obj(nullptr, src, 0, &device_id, 69, &err, device_info); });
    EXPECT_EQ(how, harness::HeadlessPc::returned);
    EXPECT_EQ(root, nullptr);
    EXPECT_LT(err, 0);
    EXPECT_TRUE(screen_has("Put Device Object Stopped - type 66,  id 16"));
}

TEST_F(WriteTest, RomObjectIsNotDeleted) {
    hpc.keys(" ");
    EXPECT_EQ(del(80, 1), -1);
    EXPECT_TRUE(screen_has("Can not delete ROM type 80, id 1 !"));
    EXPECT_TRUE(requests(im_delete_request).empty()) << "refused before any delete request";
    EXPECT_NE(sim::store_answer(inst.store, 80, 1), nullptr);
}

TEST_F(WriteTest, MissingObjectIsNotDeleted) {
    hpc.keys(" ");
    EXPECT_EQ(del(80, 99), -1);
    EXPECT_TRUE(screen_has("Type 80, id 99 does not exist!"));
    EXPECT_TRUE(requests(im_delete_request).empty());
}

TEST_F(WriteTest, DeletingRamOverRomGives1234AndTheRomObject) {
    common('w', 10 + 5, 1);
    // 1234 tells the caller that the delete worked but a ROM object now answers to the same id, so
    // the id is not free as it would be after 0.
    EXPECT_EQ(del(80, 5), 1234);
    const sim::StoredObject* now = sim::store_answer(inst.store, 80, 5);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->zone, sim::rom_zone);
    // The RAM object with this id was "My Choir", so the name shows that the ROM one has come
    // forward.
    EXPECT_EQ(std::string(now->name, 5), "Choir");
    EXPECT_EQ(common('r', 10 + 5, 0), 1) << "a program still answers to id 5";
}

TEST_F(WriteTest, DeletingARamObjectAndTheSlotsItClears) {
    struct Case {
        int16_t type, id;
        int16_t slot;
    } cases[] = {{80, 11, 10 + 11}, {66, 16, 0}, {94, 2, 1}, {71, 1, 1}, {91, 1, -1}};
    // A slot of -1 means that no slot is checked for that type. The Master Table's slot 0 is
    // cleared even though a ROM table answers afterwards, unlike a program's slot, which stays 1
    // in that situation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.slot >= 0) common('w', c.slot, 1);
        int16_t r = del(c.type, c.id);
        bool rom_beneath = c.type == 66; // the factory Master Table
        EXPECT_EQ(r, rom_beneath ? 1234 : 0) << hpc.screen();
        if (c.slot >= 0) {
            EXPECT_EQ(common('r', c.slot, 0), 0);
        }
        const sim::StoredObject* now = sim::store_answer(inst.store, c.type, c.id);
        EXPECT_EQ(now != nullptr, rom_beneath);
    }
}

// Program 10 is channel 3's: the instrument keeps it. Told it is an engine
// below 5, the host frees channel 3's program id byte, but the instrument
// selects through its entry numbers and keeps the program on the second try
// too: the hints follow, and channel 3 is put back.
TEST_F(WriteTest, ProgramAChannelSelectsIsKept) {
    // Confirms the precondition: if the bank did not have channel 3 on program 10, the delete
    // would not be refused for this reason.
    EXPECT_EQ(sim::rule_channel_program(inst.store, 3), 10);
    device_info[4] = 4;
    hpc.keys("  ");
    EXPECT_EQ(del(80, 10), -1);
    EXPECT_EQ(requests(im_delete_request).size(), 2u) << "tried again after freeing channel 3";
    EXPECT_TRUE(screen_has("Object  Type 80  ID 10  NOT DELETED"));
    EXPECT_TRUE(screen_has("Set All Channels to progr 0 with Panel or"));
    EXPECT_TRUE(screen_has("Do a `Soft Reset' on Device (See Manual)."));
    EXPECT_NE(sim::store_find(inst.store, 80, 10, sim::ram_zone), nullptr);
    // This state outlives the call, so it must be back at 0 once the second try has failed too.
    EXPECT_EQ(delete_state.delete_retry_active, 0);
    // The channels' program bytes start at 32 and count from zero, so channel 3 is at 32 + 2 = 34.
    EXPECT_EQ(image(66, 16)[32 + 2], 10) << "channel 3 put back";
}

TEST_F(WriteTest, InteractiveDeleteRefusesWhatCannotBeAnObject) {
    struct Case {
        const char* keys;
        const char* text;
    } cases[] = {{"50\r5\r", "Obj. out of range!"},
                 {"80\r256\r", "Id out of range!"},
                 {"80\r-1\r", "Id out of range!"},
                 {"\x1b", "No Action"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        pc::con_clrscr();
        hpc.keys(c.keys);
        // Esc gives -1 here, as in the interactive write, whereas the interactive read returns 0
        // for it.
        EXPECT_EQ(del(-1, 0), -1);
        EXPECT_TRUE(screen_has(c.text)) << hpc.screen();
        EXPECT_EQ(transfers(), 0u);
    }
}

TEST_F(WriteTest, InteractiveDeleteNamesWhatWasDeleted) {
    hpc.keys("PR\r12\r");
    // Program 12 has no ROM object beneath it, so the result is 0 and nothing answers to the id
    // afterwards.
    EXPECT_EQ(del(-1, 0), 0);
    EXPECT_TRUE(screen_has("TYPE Pr[80],  ID 12  - DELETED from Expander #0 !!")) << hpc.screen();
    EXPECT_EQ(sim::store_answer(inst.store, 80, 12), nullptr);
}
