// Shared pieces of the object store and file tests: a headless PC with the
// object_buffer, and builders of object images and file bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "objects/objfile.h"
#include "objects/objstore.h"

namespace objtest {

// Object images as the instrument lays them out: type, id, big-endian length,
// then the body (bytes counting up from 'a'), with name at offset when given.
std::string image(int type, int id, int len, const std::string& name = "", int offset = 0);
// A .TAV object record, little-endian.
std::string record(int type, int id, uint32_t size, uint32_t zone, const std::string& name,
                   uint8_t mark = '-', uint8_t term = 0);
std::string tav_object(int type, int id, int len, const std::string& name);
std::string info_header(const std::string& line1, const std::string& line2);
std::string zeros(size_t n);
std::string be32(uint32_t v);

// A memory list's entries, first to last.
std::vector<obj_dir*> entries(chain_link* root);

// The window level that main gives the file operations (its pop-up is level 1).
constexpr int16_t level = 2;

class ObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts one object into the object_buffer as a read would leave it.
    void fill_buffer(int type, int id, int len, const std::string& name, uint8_t mark = ' ');
    // A memory list of objects with the given sizes (type 80, ids from 1).
    chain_link* list_of(const std::vector<int>& sizes);
    // The dialog's keys: a name typed over the criteria and Enter.
    void type_name(const std::string& name) { pc.keys(name + "\r"); }

    harness::HeadlessPc pc;
};

} // namespace objtest
