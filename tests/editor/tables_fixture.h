// The structure-table tests: a headless PC whose drive holds definition sets,
// loads run as the program would run them (keys scripted for the prompts and
// the failure messages), and looks at what the loader holds afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/tables.h"
#include "harness/headless_pc.h"

namespace tabletest {

// A small sound definition set: three string tables (labels and type names,
// formats, one enumeration), one number list, two types of two fields each.
std::string small_stn();
std::string small_ext();
std::string small_ohs();
// An .ohs of one record (letter, fields, name index) and the given entries,
// each two lines of eight numbers.
constexpr int count_entries = -1000;
std::string ohs_of(const std::vector<std::string>& entries, int fields = count_entries,
                   int letter = 80, int name = 1);
std::string entry(const std::string& a, const std::string& b);

// Copies of the four tables, to compare one load with another.
struct TableImages {
    std::string stn, ohs, ohsidx;
    std::vector<int16_t> entbl, extbl;
    bool operator==(const TableImages&) const = default;
};
TableImages held_images();

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The three definition files of a set (NN), or the shipped ones from data/.
    void write_set(int set, const std::string& stn, const std::string& ext, const std::string& ohs);
    void copy_shipped(int set);
    void write_small_set(int set) { write_set(set, small_stn(), small_ext(), small_ohs()); }

    // get_struct in a run of its own after the keys: the run's end and the
    // result (the STN pool or OHS), with the out-parameters kept.
    int load(int16_t mode, const std::string& keys = "");
    // Mode 3 for a set (its digit typed), with a key to spare for a failure.
    int build(int set) { return load(gs_build, std::string(1, char('0' + set)) + "  "); }
    void* result = nullptr;
    int16_t* entbl = nullptr;
    int16_t* extbl = nullptr;
    type_desc* ohsidx = nullptr;
    uint8_t device_info[8] = {1, 0, 0, 0, 5, 2, 5, 12};

    // Nothing held, nothing in the out-parameters, both heaps as before.
    void expect_no_tables();
    void remember_heaps();
    uint32_t near_before = 0, far_before = 0;

    bool shown(const std::string& text) const { return pc.screen_has(text); }

    harness::HeadlessPc pc;
};

} // namespace tabletest
