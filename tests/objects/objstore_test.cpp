// The object store: memory objects, device entries and the fit rule.
#include <cstring>

#include "objects/fake_device.h"
#include "objects/objtest.h"
#include "pc/memory.h"
#include "shell/params.h"

using namespace objtest;

namespace {

class StoreTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // Tests steer the fake device through shared fields such as put_result and
        // starve_heap_after_put. A fresh one here keeps a failure arranged by one test from
        // reaching the next.
        fake_device = FakeDevice{};
    }
};

TEST_F(StoreTest, ObjectBufferStartsAsTheEmptyObject) {
    mem_obj* b = object_buffer;
    EXPECT_EQ(b->link.data, &b->dir);
    EXPECT_EQ(b->link.next, nullptr);
    EXPECT_EQ(b->dir.data, mem_obj_data(b));
    EXPECT_EQ(b->dir.type, 0);
    EXPECT_STREQ(b->dir.name, "no name");
    EXPECT_EQ(mem_obj_data(b)[0], 0);
    EXPECT_EQ(mem_obj_data(b)[2], '*');
    // Header and data together take object_buffer_size bytes, so this index is the last data byte
    // and the '*' filler has to reach it.
    EXPECT_EQ(mem_obj_data(b)[object_buffer_size - mem_obj_head - 1], '*');
}

TEST_F(StoreTest, AddMemObjStartsAListAndAppendsAtTheTail) {
    fill_buffer(80, 5, 100, "FIRST", ' ');
    // Preset to a value the call should not leave behind, so the 0 below must have been written by
    // add_mem_obj.
    int16_t err = -9;
    chain_link* root = add_mem_obj(nullptr, object_buffer, 0, &err);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(root->previous, nullptr);
    EXPECT_EQ(root->next, nullptr);

    fill_buffer(71, 6, 40, "SECOND", '#');
    chain_link* again = add_mem_obj(root, object_buffer, 1, &err);
    EXPECT_EQ(again, root);
    auto list = entries(root);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(root->next->previous, root);
    EXPECT_EQ(root->next->next, nullptr);
    // Each block owns its entry and data: the buffer's later contents do not show.
    EXPECT_STREQ(list[0]->name, "FIRST");
    EXPECT_EQ(list[0]->mark, ' ');
    EXPECT_EQ(list[0]->data, mem_obj_data(mem_obj_of(root)));
    // image puts the id in byte 1. The buffer holds id 6 by now, so a 5 here can only come from
    // the first block's own data.
    EXPECT_EQ(list[0]->data[1], 5);
    EXPECT_EQ(list[1]->mark, '#');
    EXPECT_EQ(std::memcmp(list[1]->data, mem_obj_data(object_buffer), 40), 0);
    dechain_oms(root);
}

TEST_F(StoreTest, AddMemObjWithoutMemoryLeavesTheListAsItWas) {
    // list_of builds its objects in object_buffer, so it has to run before BIG is put there. It
    // also needs near memory, which the zero budget takes away.
    chain_link* root = list_of({50});
    fill_buffer(80, 2, 2000, "BIG");
    pc::set_near_budget(0);
    int16_t err = 0;
    EXPECT_EQ(add_mem_obj(root, object_buffer, 1, &err), root);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(pc.screen_has("Insufficient Memory"));
    EXPECT_EQ(entries(root).size(), 1u);
    // The root comes back unchanged here too, as null. The -1 in err is what reports the failure
    // in both calls.
    EXPECT_EQ(add_mem_obj(nullptr, object_buffer, 0, &err), nullptr);
    EXPECT_EQ(err, -1);
}

TEST_F(StoreTest, GetMemObjFitRuleAtTheBoundary) {
    struct Case {
        int size;
        int16_t bufsize;
        int16_t result;
    } cases[] = {
        {31953, 32000, 31953}, // size + 46 = 31999, below the buffer's size
        {31954, 32000, 0},     // size + 46 = 32000: refused
        {193, 240, 193},       // the Master Table buffer
        {194, 240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        fill_buffer(80, 3, c.size, "FIT");
        int16_t err = 0;
        // The new block holds its own copy of the object, which is why object_buffer can be the
        // source here and the target of the read further down.
        chain_link* root = add_mem_obj(nullptr, object_buffer, 0, &err);
        ASSERT_NE(root, nullptr);
        // Two near blocks of 32000 would not fit the near heap: use the object_buffer.
        bool own = c.bufsize != object_buffer_size;
        mem_obj* target = own ? alloc_obj_buffer(c.bufsize) : object_buffer;
        ASSERT_NE(target, nullptr);
        // These 0x55 bytes and the type 77 differ from what the stored object holds (type 80), so
        // a refused read that had copied even the start of the object would show.
        std::memset(mem_obj_data(target), 0x55, 16);
        target->dir.type = 77;
        EXPECT_EQ(get_mem_obj(entry_of(root), target, c.bufsize), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(pc.screen_has("is too large for buffer"));
            EXPECT_EQ(target->dir.type, 77); // nothing copied
            EXPECT_EQ(mem_obj_data(target)[0], 0x55);
        } else {
            EXPECT_EQ(target->dir.size, c.size);
            EXPECT_EQ(std::memcmp(mem_obj_data(target), entry_of(root)->data, size_t(c.size)), 0);
        }
        // object_buffer belongs to the fixture and later cases use it again, so only a buffer
        // allocated in this turn is freed.
        if (own) free_obj_buffer(target);
        dechain_oms(root);
    }
}

TEST_F(StoreTest, GetMemObjCopyArrivesUnselected) {
    fill_buffer(80, 4, 60, "SEL", uint8_t('-' | mark_selected | mark_changed));
    int16_t err = 0;
    chain_link* root = add_mem_obj(nullptr, object_buffer, 0, &err);
    // Replaces the buffer's contents with another object, so the size, mark and pointers checked
    // below must come from get_mem_obj and not from the earlier fill.
    fill_buffer(0, 0, 10, "");
    EXPECT_EQ(get_mem_obj(entry_of(root), object_buffer, object_buffer_size), 60);
    EXPECT_EQ(object_buffer->dir.mark, '-');
    EXPECT_EQ(entry_of(root)->mark, uint8_t('-' | mark_selected | mark_changed));
    // The copy has to be rebased: its pointers lead to the target's own entry and data, not to the
    // source block, which dechain_oms is about to free.
    EXPECT_EQ(object_buffer->link.data, &object_buffer->dir);
    EXPECT_EQ(object_buffer->link.next, nullptr);
    EXPECT_EQ(object_buffer->dir.data, mem_obj_data(object_buffer));
    dechain_oms(root);
}

TEST_F(StoreTest, GetMemObjReadsTheSizeAsUnsigned) {
    // A size whose 16th bit is set is no small object: refused, nothing copied.
    fill_buffer(80, 4, 60, "NEG");
    int16_t err = 0;
    chain_link* root = add_mem_obj(nullptr, object_buffer, 0, &err);
    // 0x8010 is 32784. Read as a signed 16-bit number it would be -32752, and adding 46 would
    // still pass the fit rule for a 32000 byte buffer, although the block behind this entry holds
    // 60 bytes.
    entry_of(root)->size = 0x8010;
    EXPECT_EQ(get_mem_obj(entry_of(root), object_buffer, object_buffer_size), 0);
    dechain_oms(root);
}

TEST_F(StoreTest, DechainOmsOfAnEmptyListOnlyComplains) {
    // The complaint waits for a key. With this one queued the call can return, and keys_left shows
    // that it was consumed.
    pc.key('x');
    EXPECT_EQ(pc.run([] { dechain_oms(nullptr); }), harness::HeadlessPc::returned);
    EXPECT_TRUE(pc.screen_has("Error - Dechain oms w/NULL root"));
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(StoreTest, AddDevObjListsTheWrittenObjectAsRam) {
    fill_buffer(80, 9, 120, "DEV", uint8_t(' ' | mark_selected));
    // Overwrites the ram_marker that fill_buffer stored, so the zone found in the new entry must
    // have been set by add_dev_obj.
    object_buffer->dir.zone = 0x524F4D31;
    int16_t device_id = 3, err = -5;
    chain_link* root = add_dev_obj(nullptr, object_buffer, 0, &device_id, 69, &err, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fake_device.put_type, 80);
    EXPECT_EQ(fake_device.put_id, 9);
    EXPECT_EQ(fake_device.put_data.size(), 120u);
    obj_dir* e = entry_of(root);
    EXPECT_EQ(e->mark, '*'); // a new device entry is never selected
    EXPECT_EQ(e->zone, uint32_t(ram_marker));
    // The object itself went to the device. The entry only describes it, so there is no data in
    // memory to point at, and the list is released with dechain where the memory lists use
    // dechain_oms.
    EXPECT_EQ(e->data, nullptr);
    EXPECT_STREQ(e->name, "DEV");

    chain_link* same = add_dev_obj(root, object_buffer, 1, &device_id, 69, &err, nullptr);
    EXPECT_EQ(same, root);
    EXPECT_EQ(entries(root).size(), 2u);
    dechain(root);
}

TEST_F(StoreTest, AddDevObjRefusedWriteLeavesTheDirectory) {
    fill_buffer(80, 9, 120, "DEV");
    int16_t device_id = 3, err = 0;
    // The write comes before the listing, so a refused one must leave no entry. The device's code
    // is passed on in err, and the queued key answers the message.
    fake_device.put_result = -2;
    pc.key(' ');
    chain_link* root = nullptr;
    pc.run([&] { root = add_dev_obj(nullptr, object_buffer, 0, &device_id, 69, &err, nullptr); });
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(err, -2);
    EXPECT_TRUE(pc.screen_has("Put Device Object Stopped - type 80,  id 9"));
    EXPECT_EQ(pc.keys_left(), 0);
}

TEST_F(StoreTest, AddDevObjWithoutMemoryAfterTheWrite) {
    fill_buffer(80, 9, 120, "DEV");
    int16_t device_id = 3, err = 0;
    chain_link* root = nullptr;
    // The device accepts the object and the heap runs out afterwards, so the failure falls on the
    // directory entry. It gets its own code, -57, distinct from a refused write.
    fake_device.starve_heap_after_put = true;
    root = add_dev_obj(root, object_buffer, 0, &device_id, 69, &err, nullptr);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(err, -57);
    EXPECT_TRUE(pc.screen_has("MALLOC Error, Object Chain"));
}

TEST_F(StoreTest, GetDevObjStopsWithTheReadsCode) {
    obj_dir e{};
    e.type = 71;
    e.id = 2;
    fake_device.get_result = -2;
    pc.key(' ');
    int16_t r = 1;
    pc.run([&] { r = get_dev_obj(&e, object_buffer, 0, 69, object_buffer_size, nullptr); });
    EXPECT_EQ(r, -2);
    EXPECT_TRUE(pc.screen_has("Get Object Stopped"));
    EXPECT_TRUE(pc.screen_has("type 71,  id 2  - Any key!"));

    // The driver's 1 means success and is not what the caller gets: the result is the object's
    // length. The entry's size is still 0, so the 30 must come from the image that was read.
    fake_device.get_result = 1;
    fake_device.get_image = image(71, 2, 30);
    EXPECT_EQ(get_dev_obj(&e, object_buffer, 0, 69, object_buffer_size, nullptr), 30);
}

} // namespace
