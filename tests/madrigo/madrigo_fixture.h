// MADRIGO on the headless PC: a folder of its own as drive C:, scripted keys,
// and every screen line shown during the run (the program clears the screen
// when it ends, so the last screen alone says nothing).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/headless_pc.h"
#include "madrigo/madrigo.h"

using Bytes = std::vector<uint8_t>;

// Standard MIDI File pieces for the fixtures.
Bytes midi_header(uint16_t format, uint16_t tracks, uint16_t division);
Bytes midi_track(const Bytes& events); // "MTrk", length, the events as given
Bytes cat(std::initializer_list<Bytes> parts);
extern const Bytes end_of_track; // 00 FF 2F 00

// The keys that answer a name prompt.
inline std::string input_keys(const std::string& name) {
    return name + "\r";
}

class MadrigoRun : public ::testing::Test {
  protected:
    std::unique_ptr<harness::HeadlessPc> hp;
    void SetUp() override;
    void TearDown() override;

    // Runs the program with the arguments after its name: its exit status, or
    // -100 when it was still waiting for keys when the script ran out.
    int run(const std::string& keys, std::vector<std::string> args = {});
    bool shown(const std::string& text) const; // on some screen line of the run
    std::string lines() const;                 // for failure messages

    void put_file(const std::string& name, const Bytes& bytes) const;
    Bytes get_file(const std::string& name) const;
    bool has_file(const std::string& name) const { return hp->file_exists(host_name(name)); }
    std::string host_name(const std::string& name) const;
};
