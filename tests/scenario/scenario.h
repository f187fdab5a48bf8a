// Scenario fixture: the real main loop of either edition on the headless PC,
// with the screen files of data/, an optional tavro.par, scripted keys and a
// record of every screen the program showed while it ran.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "sim/instrument.h"

struct edition;

namespace scenario {

// One screen as the program left it at a service point.
struct Frame {
    std::vector<std::string> rows; // rows 1 to 25, 80 CP437 bytes each
    uint64_t at_us = 0;            // the virtual time it was first seen
    std::string text() const;      // rows joined by '\n'
    bool has(const std::string& s) const { return text().find(s) != std::string::npos; }
};

// The background colour number of a cell's attribute.
constexpr int bg(uint8_t attr) {
    return (attr >> 4) & 7;
}

// The text of a tavro.par holding the built-in values with some rows changed.
std::string main_par_file(const std::map<int, int32_t>& values = {});

class Scenario : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh PC (the folder's files stay) with the instrument plugged in.
    void restart();

    // Starts an edition; its exit status, or HeadlessPc::returned /
    // script_ended. The frames shown during the run are kept.
    int run(const edition& ed);
    int run_tavro();
    int run_bristan();
    // Runs any part of the shell the same way.
    int run_body(const std::function<void()>& body);

    void write_par(const std::map<int, int32_t>& values = {}) {
        pc.write_file("tavro.par", main_par_file(values));
    }
    // MIDI off, so that no interface is opened.
    void midi_off(std::map<int, int32_t> values = {}) {
        values[0] = 0;
        write_par(values);
    }

    // Frames that showed the text, counted as separate showings.
    int showings(const std::string& text) const;
    bool shown(const std::string& text) const { return showings(text) > 0; }
    const Frame* first_frame_with(const std::string& text) const;
    const Frame* last_frame_with(const std::string& text) const;
    // Whether one frame held all the texts at once.
    bool shown_together(const std::vector<std::string>& texts) const;
    // The longest stretch of virtual time the text stood on the screen.
    uint64_t longest_showing_us(const std::string& text) const;
    // The frame before the first that showed the text (side < 0), or after
    // the last that showed it (side > 0); null when there is none.
    const Frame* frame_beside(const std::string& text, int side) const;
    std::string dump() const; // the frames, for failure messages

    harness::HeadlessPc pc;
    sim::Instrument instrument;
};

} // namespace scenario
