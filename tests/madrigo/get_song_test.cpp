// The song file that K writes, loaded the way TAVRO's GET loads object files.
#include <cstring>

#include "madrigo/madrigo_fixture.h"
#include "objects/copy.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

static const Bytes waltz_events = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80,
                                   0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};

class MadrigoGet : public MadrigoRun {
  protected:
    // Converts SONG.MID to DEMO.TAV and sets the object store up for a load.
    void make_song() {
        put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(waltz_events)}));
        ASSERT_EQ(run(input_keys("song") + "K" + input_keys("demo") + input_keys("Waltz") + "42\r" +
                      "\r" + "\r"),
                  0)
            << lines();
        params_reset();
        window_reset();
        filedlg_reset();
        chain_reset();
        objfile_reset();
        objstore_reset();
        ASSERT_NE(open_object_buffer(), nullptr);
        win_on(1, 1, 1, 80, 25, 7, 0);
        hp->keys("DEMO.TAV\r");
    }
    void TearDown() override {
        objfile_reset();
        objstore_reset();
        window_reset();
        MadrigoRun::TearDown();
    }
    // The object: its 8-byte head (start tempo 100 at 96), name, events.
    static Bytes waltz_object() {
        Bytes object = {0x5B, 42, 0, 26, 0, 0, 0x51, 0xE0, 'W', 'a', 'l', 't', 'z', 0};
        object.insert(object.end(), waltz_events.begin(), waltz_events.end());
        return object;
    }
};

TEST_F(MadrigoGet, ObjectFileReaderFindsOneRecordAndTheEndMarker) {
    ASSERT_NO_FATAL_FAILURE(make_song());
    char name[file_name_size] = "NO FILE OPEN.tav";
    int16_t first = 0, second = -9;
    obj_dir entry = {};
    Bytes data;
    hp->run([&] {
        first = get_fi(2, object_buffer, -object_buffer_size, name, param_table);
        if (first <= 0) return;
        entry = object_buffer->dir;
        data.assign(entry.data, entry.data + first);
        second = get_fi(2, object_buffer, -object_buffer_size, name, param_table);
        get_fi(2, object_buffer, close_request, name, param_table);
    });
    EXPECT_FALSE(hp->screen_has("Correct File ? [Y/N]"));
    // One object of type 91, its name and id as typed, then the end marker.
    EXPECT_EQ(first, 8 + 6 + 12) << hp->screen();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(entry.type, 91);
    EXPECT_EQ(entry.id, 42);
    EXPECT_EQ(entry.zone, 0u);
    EXPECT_EQ(entry.mark, '-');
    EXPECT_STREQ(entry.name, "Waltz");
    EXPECT_EQ(data, waltz_object());
}

TEST_F(MadrigoGet, GetLoadsTheSongWithoutAQuestion) {
    ASSERT_NO_FATAL_FAILURE(make_song());
    chain_link* memory = nullptr;
    char name[file_name_size] = "NO FILE OPEN.tav";
    int16_t r = -9;
    hp->run([&] {
        r = load_file_obj(2, &memory, object_buffer, object_buffer_size, name, nullptr, 0,
                          param_table);
    });
    EXPECT_EQ(r, 0) << hp->screen();
    EXPECT_FALSE(hp->screen_has("Correct File ? [Y/N]"));
    // One memory object of type 91 with the name and id typed.
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->next, nullptr);
    const mem_obj* m = mem_obj_of(memory);
    EXPECT_EQ(m->dir.type, 91);
    EXPECT_EQ(m->dir.id, 42);
    EXPECT_STREQ(m->dir.name, "Waltz");
    EXPECT_EQ(Bytes(mem_obj_data(m), mem_obj_data(m) + obj_len(&m->dir)), waltz_object());
    dechain_oms(memory);
}
