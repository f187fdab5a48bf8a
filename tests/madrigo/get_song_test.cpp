// The song file that K writes, loaded the way TAVRO's GET loads object files.
#include <cstring>

#include "madrigo/madrigo_fixture.h"
#include "objects/objfile.h"
#include "objects/objstore.h"
#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

TEST_F(MadrigoRun, GetLoadsTheSongWithoutAQuestion) {
    Bytes events = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    put_file("SONG.MID", cat({midi_header(0, 1, 96), midi_track(events)}));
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
    Bytes object = {0x5B, 42,  0,   26,  0,   0, 0x51, 0xE0, // start tempo 100 at 96
                    'W',  'a', 'l', 't', 'z', 0};
    object.insert(object.end(), events.begin(), events.end());
    EXPECT_EQ(data, object);
    objfile_reset();
    objstore_reset();
    window_reset();
}
