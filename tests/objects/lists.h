// Shared pieces of the copy, SELECT and MORE tests: device lists built by
// hand, selections, a short text of a list, and a record of every screen a
// run showed, so that a message cleared later can still be found.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objects/objtest.h"

namespace objtest {

constexpr uint32_t rom = 0x50524F4D; // a ROM zone of the instrument
// An identified instrument of setup version 5.
constexpr uint8_t info[8] = {0x64, 0, 0, 0, 0, 1, 5, 0};

struct DevEntry {
    int type, id, size;
    uint32_t zone;
    const char* name;
};

// A dev_dir as the directory load builds it: marks '*' for RAM, '>' else.
chain_link* dev_list(const std::vector<DevEntry>& entries);
void free_dev_list(chain_link* root);

// Selects the entries at these positions (0 first).
void select_at(chain_link* root, const std::vector<int>& positions);
// "type/id" of every entry, a '+' after a selected one, blanks between.
std::string ids(chain_link* root);

// Objects tests with the fake instrument reset; runs record every screen.
class ListTest : public ObjectsTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the body with the screens recorded.
    void run(const std::function<void()>& body);
    bool shown(const std::string& text) const;
};

} // namespace objtest
