// A stand-in for the instrument's object read and write, for the store tests
// that only need to see what reaches the instrument and what comes back.
// Weak, so the real device operations take over wherever they are linked in.
#pragma once
#include <cstdint>
#include <string>

namespace objtest {

struct FakeDevice {
    int16_t put_result = 0;
    int puts = 0;
    std::string put_data; // the image last written
    int16_t put_type = 0, put_id = 0;
    int16_t get_result = 0; // >0: the image below is delivered
    std::string get_image;
    int gets = 0;
    bool starve_heap_after_put = false; // the list append then fails
    int16_t del_result = 0;             // 1234: another zone's object answers afterwards
    int dels = 0;
    int16_t del_type = 0, del_id = 0;
};
extern FakeDevice fake_device;

} // namespace objtest
