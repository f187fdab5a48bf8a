/*
 * Builds device lists for the tests, prints lists as short text and records what a run puts on the
 * screen. run() clears the record, hooks watch() into the service calls and stores a snapshot
 * whenever the screen text differs from the last one; shown() then searches the snapshots. The
 * record is shared by all tests in the program, so SetUp empties it.
 */
#include "objects/lists.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "objects/fake_device.h"
#include "objects/more.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/chain.h"
#include "shell/params.h"

namespace objtest {

namespace {

std::vector<std::string> screens;

void watch() {
    std::string s;
    for (int r = 1; r <= pc::screen_rows; ++r)
        s += pc::con_row_text(r) + '\n';
    if (screens.empty() || screens.back() != s) screens.push_back(std::move(s));
}

} // namespace

chain_link* dev_list(const std::vector<DevEntry>& list) {
    chain_link* root = nullptr;
    chain_link* tail = nullptr;
    for (const DevEntry& d : list) {
        auto* e = static_cast<obj_dir*>(log_malloc(sizeof(obj_dir)));
        std::memset(e, 0, sizeof *e);
        e->type = int16_t(d.type);
        e->id = int16_t(d.id);
        e->size = d.size;
        e->zone = d.zone;
        // The entry was zeroed before, so a shorter name ends in zeros. One of obj_name_size
        // characters or more is cut there and gets no terminator from this copy.
        std::memcpy(e->name, d.name, strnlen(d.name, obj_name_size));
        e->mark = d.zone == uint32_t(ram_marker) ? mark_ram : mark_other;
        chain_link* l = chainalloc();
        l->data = e;
        l->next = nullptr;
        l->previous = tail;
        if (tail)
            tail->next = l;
        else
            root = l;
        tail = l;
    }
    return root;
}

void free_dev_list(chain_link* root) {
    if (root) dechain(root);
}

void select_at(chain_link* root, const std::vector<int>& positions) {
    int i = 0;
    for (chain_link* l = root; l; l = l->next, ++i)
        if (std::find(positions.begin(), positions.end(), i) != positions.end())
            entry_of(l)->mark |= mark_selected;
}

std::string ids(chain_link* root) {
    std::string s;
    for (chain_link* l = root; l; l = l->next) {
        const obj_dir* e = entry_of(l);
        if (!s.empty()) s += ' ';
        s += std::to_string(e->type) + '/' + std::to_string(e->id);
        if (e->mark & mark_selected) s += '+';
    }
    return s;
}

void ListTest::SetUp() {
    ObjectsTest::SetUp();
    fake_device = FakeDevice{};
    more_reset();
    screens.clear();
}

void ListTest::TearDown() {
    // Covers a run() that was left before it removed the hook itself.
    pc::remove_service_hook(watch);
    more_reset();
    ObjectsTest::TearDown();
}

void ListTest::run(const std::function<void()>& body) {
    pc::con_clrscr(); // nothing of an earlier run counts as shown
    screens.clear();
    pc::add_service_hook(watch);
    pc.run(body);
    // Catches what was drawn after the last service call.
    watch();
    pc::remove_service_hook(watch);
}

bool ListTest::shown(const std::string& text) const {
    for (const std::string& s : screens)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

} // namespace objtest
