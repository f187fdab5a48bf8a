/*
 * Builds object images and file bytes for the object tests and gives each test a newly reset
 * store. Images and records are composed independently of the code under test, so expected bytes
 * do not depend on the writers being checked. SetUp must run first, because fill_buffer writes
 * into the shared object_buffer that SetUp opens. list_of goes through that same buffer for each
 * object and hands it to add_mem_obj, so whatever a test had placed there is overwritten.
 */
#include "objects/objtest.h"

#include <algorithm>
#include <cstring>

#include "shell/chain.h"
#include "shell/filedlg.h"
#include "shell/params.h"
#include "shell/window.h"

namespace objtest {

// Needs a len of at least 2, as type and id are stored unconditionally. The length's high byte
// loses its top bit: 300 gives 1 and 0x2C. A name that runs past the end is cut.
std::string image(int type, int id, int len, const std::string& name, int offset) {
    std::string d(size_t(len), '\0');
    for (int i = 4; i < len; ++i)
        d[size_t(i)] = char('a' + i % 26);
    d[0] = char(type);
    d[1] = char(id);
    if (len > 2) d[2] = char((len >> 8) & 0x7F);
    if (len > 3) d[3] = char(len & 0xFF);
    if (!name.empty()) {
        for (size_t i = 0; i <= name.size() && offset + i < size_t(len); ++i)
            d[size_t(offset) + i] = i < name.size() ? name[i] : '\0';
    }
    return d;
}

// Appends the low byte first, so 0x1234 in two bytes becomes 34 12. n may be at most 4, the width
// of v.
static void le(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

std::string record(int type, int id, uint32_t size, uint32_t zone, const std::string& name,
                   uint8_t mark, uint8_t term) {
    std::string r;
    le(r, uint32_t(type), 2);
    le(r, uint32_t(id), 2);
    le(r, size, 4);
    le(r, zone, 4);
    // The name field is exactly 16 bytes, cut or zero-padded, which keeps the record at 32 bytes.
    // A 16 character name has no zero of its own and relies on the term byte that follows.
    std::string n = name.substr(0, 16);
    n.resize(16, '\0');
    r += n;
    r += char(term);
    r += char(mark);
    le(r, 0, 2);
    return r;
}

std::string tav_object(int type, int id, int len, const std::string& name) {
    return record(type, id, uint32_t(len), uint32_t(ram_marker), name) +
           image(type, id, len, name, 16);
}

// 2 + 61 + 61 gives the 124 bytes that the SysEx tests strip as a header. Longer lines are cut to
// 61.
std::string info_header(const std::string& line1, const std::string& line2) {
    std::string h = "11";
    std::string a = line1, b = line2;
    a.resize(61, '\0');
    b.resize(61, '\0');
    return h + a + b;
}

std::string zeros(size_t n) {
    return std::string(n, '\0');
}

std::string be32(uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

std::vector<obj_dir*> entries(chain_link* root) {
    std::vector<obj_dir*> v;
    for (chain_link* l = root; l; l = l->next)
        v.push_back(entry_of(l));
    return v;
}

void ObjectsTest::SetUp() {
    params_reset();
    window_reset();
    filedlg_reset();
    chain_reset();
    objfile_reset();
    objstore_reset();
    ASSERT_NE(open_object_buffer(), nullptr);
    // The pop-up that main opens around these operations, as large as the screen.
    win_on(1, 1, 1, 80, 25, 7, 0);
}

void ObjectsTest::TearDown() {
    objfile_reset();
    objstore_reset();
    chain_reset();
    window_reset();
}

void ObjectsTest::fill_buffer(int type, int id, int len, const std::string& name, uint8_t mark) {
    mem_obj* b = object_buffer;
    init_obj_buffer(b);
    std::string d = image(type, id, len, name, 16);
    std::memcpy(mem_obj_data(b), d.data(), d.size());
    b->dir.type = int16_t(type);
    b->dir.id = int16_t(id);
    b->dir.size = len;
    b->dir.zone = uint32_t(ram_marker);
    std::memset(b->dir.name, 0, sizeof b->dir.name);
    std::memcpy(b->dir.name, name.data(), std::min(name.size(), sizeof b->dir.name));
    b->dir.term = 0;
    b->dir.mark = mark;
}

chain_link* ObjectsTest::list_of(const std::vector<int>& sizes) {
    chain_link* root = nullptr;
    int id = 1;
    for (int len : sizes) {
        fill_buffer(80, id, len, "OBJ" + std::to_string(id));
        int16_t err = 0;
        // The position argument is 0 for the object that starts the list and 1 for those appended
        // to it.
        root = add_mem_obj(root, object_buffer, root ? 1 : 0, &err);
        EXPECT_EQ(err, 0);
        ++id;
    }
    return root;
}

} // namespace objtest
