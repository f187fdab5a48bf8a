// The lister and front-end tests: the simulated instrument with its default
// bank on the MIDI wire, the shipped definition sets on the drive, a memory
// list of the bank's objects, the main screen's level 0, and every screen the
// run showed (a message whose window closed again can still be found).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/device_fixture.h"
#include "device/dir.h"
#include "harness/module_start.h"
#include "harness/screen_watch.h"
#include "device/list_context.h"
#include "editor/bins.h"
#include "editor/codec.h"
#include "editor/editor.h"
#include "editor/frontend.h"
#include "editor/list_context.h"
#include "editor/lister.h"
#include "editor/lookup.h"
#include "editor/tables.h"
#include "objects/objstore.h"
#include "objects/select.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "shell/chain.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"
#include "sim/store.h"

namespace listtest {

// Keys typed once a text shows on the screen, as a person answers a question
// (a key typed ahead would be taken by a listing's test for Esc): each at
// the time it was seen plus its delay.
struct Answer {
    std::string text;
    int key;
    uint64_t delay_us;
    bool typed;
};

// The screens of the runs, and the cells of the last one seen.
struct Frames {
    std::vector<std::string> shown;
    std::vector<pc::Cell> last;
    std::vector<Answer> answers;
};
inline Frames& frame_record() {
    static Frames f;
    return f;
}
inline std::vector<std::string>& frames() {
    return frame_record().shown;
}
inline void clear_frames() {
    frame_record().shown.clear();
    frame_record().last.clear();
}
inline void answer(const std::string& text, int key, uint64_t delay_us = 0) {
    frame_record().answers.push_back({text, key, delay_us, false});
}

inline void watch_screen() {
    if (!harness::screen_changed(frame_record().last)) return;
    std::string s;
    for (const std::string& r : harness::screen_rows())
        s += r + '\n';
    for (Answer& a : frame_record().answers) {
        if (a.typed || s.find(a.text) == std::string::npos) continue;
        pc::script_key_at(pc::now_us() + a.delay_us, a.key);
        a.typed = true;
    }
    if (frames().empty() || frames().back() != s) frames().push_back(std::move(s));
}

// The number of separate showings of a text.
inline int showings(const std::string& text) {
    int n = 0;
    bool before = false;
    for (const std::string& f : frames()) {
        bool now = f.find(text) != std::string::npos;
        if (now && !before) ++n;
        before = now;
    }
    return n;
}

inline size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

class ListTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        sim::store_default_bank(inst.store, 0);
        harness::reset_editor_modules();
        clear_frames();
        frame_record().answers.clear();
        ASSERT_NE(open_object_buffer(), nullptr);
        for (int set : {1, 3, 4, 5})
            copy_set(set);
        win_on(0, 1, 1, 80, 25, 1, 7);
        pc::add_service_hook(watch_screen);
    }
    void TearDown() override {
        pc::remove_service_hook(watch_screen);
        if (HasFailure()) std::fputs(last_frames().c_str(), stderr);
        tables_reset();
        objstore_reset();
        window_reset();
        DeviceTest::TearDown();
    }

    void copy_set(int set) {
        for (const char* ext : {"stn", "ext", "ohs"}) {
            char name[struct_name_size];
            struct_file_name(name, int16_t(set), ext);
            std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/data/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            hpc.write_file(name, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }

    // The tables of a set built from its text files (its cache written).
    void load_set(int set) {
        hpc.keys(std::string(1, char('0' + set)));
        void* stn = nullptr;
        run_code([&] {
            stn = get_struct(gs_build, &entbl, &extbl, &ohsidx, info);
            return 0;
        });
        ASSERT_NE(stn, nullptr) << hpc.screen();
        STN = static_cast<const char*>(stn);
        OHS = struct_tables.OHS;
        run_code([] {
            pc::con_clrscr(); // the main screen without the load's lines
            return 0;
        });
        clear_frames();
    }

    // The bank's image of an object.
    Bytes bank(int type, int id) const {
        const sim::StoredObject* o = sim::store_answer(inst.store, type, id);
        return o ? o->data : Bytes{};
    }

    // Appends an object to the memory list (through the object_buffer).
    obj_dir* add_memory(const Bytes& image, const char* name, int32_t size = -1) {
        mem_obj* b = object_buffer;
        init_obj_buffer(b);
        std::memcpy(mem_obj_data(b), image.data(), image.size());
        b->dir.type = image[0];
        b->dir.id = image[1];
        b->dir.size = size < 0 ? int32_t(image.size()) : size;
        b->dir.zone = uint32_t(ram_marker);
        std::memset(b->dir.name, 0, sizeof b->dir.name);
        std::memcpy(b->dir.name, name, std::min(std::strlen(name), sizeof b->dir.name));
        b->dir.term = 0;
        b->dir.mark = '-';
        int16_t err = 0;
        memory = add_mem_obj(memory, b, memory ? 1 : 0, &err);
        EXPECT_EQ(err, 0);
        chain_link* l = memory;
        while (l->next)
            l = l->next;
        return entry_of(l);
    }
    uint8_t* memory_data(int n) {
        chain_link* l = memory;
        while (n-- > 0)
            l = l->next;
        return entry_of(l)->data;
    }

    // The instrument's directory as an open would load it.
    chain_link* load_directory(int32_t zone = ram_marker) {
        dir_request req{param_table + type_row, 0, 69, 256, zone};
        chain_link* root = nullptr;
        run_code([&] {
            root = read_directory(&req, dir_reply_size);
            return 0;
        });
        clear_frames();
        return root;
    }
    static obj_dir* find(chain_link* root, int type, int id) {
        for (chain_link* l = root; l && l->data; l = l->next)
            if (entry_of(l)->type == type && entry_of(l)->id == id) return entry_of(l);
        return nullptr;
    }

    // list_obj on data in a run of its own; the window level as it was left.
    int16_t list(uint8_t* data, int16_t h = 0, int16_t device_id = -1, int16_t source = 0) {
        int16_t r = run_code([&] {
            return list_obj(&level, device_id, data, entbl, STN, extbl, ohsidx, OHS, param_table,
                            source, h, &list_ctx, info, memory);
        });
        watch_screen(); // what the run left
        return r;
    }

    // A print stream into a file of the drive, as a print run opens it.
    void print_into(const char* name = "OUT.TXT") {
        run_code([&] {
            list_ctx.print_file = pc::dos_fopen(name, "w");
            return 0;
        });
        ASSERT_NE(list_ctx.print_file, nullptr);
        list_ctx.print_depth = 1;
        list_ctx.print_indent = -2;
    }
    std::string printed(const char* name = "OUT.TXT") {
        if (list_ctx.print_file) {
            run_code([&] { return int16_t(pc::dos_fclose(list_ctx.print_file)); });
            list_ctx.print_file = nullptr;
        }
        // Text mode wrote CR LF.
        std::string s = hpc.read_file(name);
        std::string out;
        for (size_t i = 0; i < s.size(); i++)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
        return out;
    }

    bool shown(const std::string& text) const { return showings(text) > 0; }
    std::string last_frames() const {
        std::string s;
        size_t first = frames().size() > 4 ? frames().size() - 4 : 0;
        for (size_t i = first; i < frames().size(); i++)
            s += "---- frame " + std::to_string(i) + "\n" + frames()[i];
        for (char& c : s)
            if (c == '\0') c = '@';
        return s;
    }

    int16_t level = 1;
    uint8_t info[8] = {0x64, 0, 1, 0, 5, 2, 5, 12};
    chain_link* memory = nullptr;
    const char* STN = nullptr;
    int16_t* entbl = nullptr;
    int16_t* extbl = nullptr;
    type_desc* ohsidx = nullptr;
    field_desc* OHS = nullptr;
};

} // namespace listtest
