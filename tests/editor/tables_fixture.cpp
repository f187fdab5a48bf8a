/*
 * Makes small definition sets as text, writes them to the headless PC's drive, runs get_struct on
 * them and looks at what it left in the shared struct_tables. Each load also leaves its return
 * value and out-parameters in the fixture, where the checks read them. A test that expects a load
 * to hold nothing calls remember_heaps before it and expect_no_tables after it, as the second
 * compares free space with the marks of the first.
 */
#include "editor/tables_fixture.h"

#include <fstream>
#include <iterator>

#include "pc/headless.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/crit_err.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/window.h"

namespace tabletest {

std::string small_stn() {
    return "3 tables\n"
           "1 table_labels\n3 count\n0 base\n"
           "0 Volume c\n1 Test_Type c\n2 Mode c\n"
           "2 table_formats\n2 count\n0 base\n"
           "0 %3d c\n1 %s c\n"
           "3 table_modes\n2 count\n1 base\n"
           "0 Off c\n1 On c\n";
}

std::string small_ext() {
    return "1 number_lists\n1 list_one\n2 count\n0 v\n1 v\n";
}

std::string entry(const std::string& a, const std::string& b) {
    return a + "\n" + b + "\n";
}

std::string ohs_of(const std::vector<std::string>& entries, int fields, int letter, int name) {
    // By default the count line matches the entries, so two entries give "2 16 fields". A count
    // passed in is written as it stands, so a test can make it disagree: 3 with one entry
    // announces two that never come.
    if (fields == count_entries) fields = int(entries.size());
    std::string s = "1 records\n1 " + std::to_string(letter) + " rec\n" + std::to_string(fields) +
                    " 16 fields\n1 2 0 win\n60 12 " + std::to_string(name) + " win\n- - - - -\n";
    for (const std::string& e : entries)
        s += e;
    return s;
}

std::string small_ohs() {
    return "2 records\n"
           "1 80 program\n2 16 fields\n1 2 0 win\n60 12 1 win\n- - - - -\n" +
           entry("1 0 4 1 0 0 0 0", "127 0 0 0 0 1 2 0") +
           entry("2 2 5 3 1 2 1 3", "1 0 1 0 0 27 2 0") +
           "2 66 master\n1 0 fields\n1 2 6 win\n60 12 1 win\n- - - - -\n" +
           entry("38 0 1 1 0 0 2 66", "0 0 0 0 0 1 3 0");
}

// The images are copies and stay valid after tables_reset. A table that is not held leaves its
// image empty, so with nothing loaded the result equals a default TableImages.
TableImages held_images() {
    const StructTables& t = struct_tables;
    TableImages m;
    if (t.STN) m.stn.assign(t.STN, t.stn_bytes);
    if (t.OHS) m.ohs.assign(reinterpret_cast<const char*>(t.OHS), t.ohs_rows * field_desc_size);
    if (t.ohsidx)
        m.ohsidx.assign(reinterpret_cast<const char*>(t.ohsidx), t.ohsidx_rows * type_desc_size);
    if (t.entbl) m.entbl.assign(t.entbl, t.entbl + t.entbl_words);
    if (t.extbl) m.extbl.assign(t.extbl, t.extbl + t.extbl_words);
    return m;
}

// The PC is already booted here, since the pc member is built with the fixture.
void TablesTest::SetUp() {
    params_reset();
    window_reset();
    msgtime_reset();
    alloc_log_reset();
    tables_reset();
    clear_error();
    install_handler();
}

// Runs before the pc member is destroyed, so the tables are let go while their PC still stands.
void TablesTest::TearDown() {
    tables_reset();
    window_reset();
}

void TablesTest::write_set(int set, const std::string& stn, const std::string& ext,
                           const std::string& ohs) {
    char name[struct_name_size];
    struct_file_name(name, int16_t(set), "stn");
    pc.write_file(name, stn);
    struct_file_name(name, int16_t(set), "ext");
    pc.write_file(name, ext);
    struct_file_name(name, int16_t(set), "ohs");
    pc.write_file(name, ohs);
}

void TablesTest::copy_shipped(int set) {
    for (const char* ext : {"stn", "ext", "ohs"}) {
        char name[struct_name_size];
        struct_file_name(name, int16_t(set), ext);
        std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/data/" + name, std::ios::binary);
        // A failed assertion leaves only this function; the calling test goes on unless it checks
        // for the failure itself.
        ASSERT_TRUE(in) << name;
        pc.write_file(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
}

int TablesTest::load(int16_t mode, const std::string& keys) {
    pc::script_clear(); // keys an earlier run left
    pc.keys(keys);
    // If the run ends before get_struct returns, result stays null instead of showing an earlier
    // load's pointer. The out-parameters are not cleared here and keep their values from one load
    // to the next.
    result = nullptr;
    return pc.run([&] { result = get_struct(mode, &entbl, &extbl, &ohsidx, device_info); });
}

void TablesTest::remember_heaps() {
    near_before = pc::near_free_space();
    far_before = pc::far_free_space();
}

void TablesTest::expect_no_tables() {
    const StructTables& t = struct_tables;
    EXPECT_EQ(t.tables_loaded, 0);
    EXPECT_EQ(t.STN, nullptr);
    EXPECT_EQ(t.OHS, nullptr);
    EXPECT_EQ(t.entbl, nullptr);
    EXPECT_EQ(t.extbl, nullptr);
    EXPECT_EQ(t.ohsidx, nullptr);
    EXPECT_EQ(t.tblidx, nullptr);
    EXPECT_EQ(t.entblidx, nullptr);
    EXPECT_EQ(entbl, nullptr);
    EXPECT_EQ(extbl, nullptr);
    EXPECT_EQ(ohsidx, nullptr);
    // Equal free space means that whatever the load took from either heap was given back.
    EXPECT_EQ(pc::near_free_space(), near_before);
    EXPECT_EQ(pc::far_free_space(), far_before);
}

} // namespace tabletest
