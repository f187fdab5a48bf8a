// QUELLON, the printer set-up: one of nine PCL page set-ups, or a reset, sent
// to the first printer once its BIOS status says it is ready.
#pragma once
#include <cstdint>

constexpr int quellon_options = 10;
constexpr uint8_t printer_ready = 0x90; // not busy and selected

// An option's menu row and its PCL sequence.
struct pcl_option {
    const char* menu_row;
    const char* sequence;
};
extern const pcl_option pcl_options[quellon_options];

// The program: exactly one argument gives the option by its first character;
// otherwise the menu asks. Returns the exit status: 0, or 1 when a ready
// printer could not be sent the sequence.
int quellon_main(int argc, char** argv);
