/*
 * Builds .TAV records as byte strings, a 32-byte header followed by the object's bytes. tav_image
 * takes the header's size from the bytes it is given, while tav_object writes the size the caller
 * claims and above 1000 returns the header alone.
 */
#include "scenario/tav_file.h"

#include <algorithm>
#include <cstring>

namespace scenario {

namespace {

// Low byte first on any host: 0x1234 in 2 bytes is 34 12.
void put_le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// The 32-byte header of one record.
std::string tav_header(uint8_t type, uint8_t id, const char* name, uint32_t size) {
    std::string s;
    put_le(s, type, 2);
    put_le(s, id, 2);
    put_le(s, size, 4);
    put_le(s, 0, 4);
    // Zero-filled, so a shorter name is padded; one of 16 characters or more fills the field with
    // no terminator.
    char n[16] = {};
    std::memcpy(n, name, std::min(std::strlen(name), sizeof n));
    s.append(n, sizeof n);
    s += '\0';
    s += '-';
    put_le(s, 0, 2);
    return s;
}

} // namespace

std::string tav_image(const std::string& image, const char* name) {
    return tav_header(uint8_t(image[0]), uint8_t(image[1]), name, uint32_t(image.size())) + image;
}

std::string tav_object(uint8_t type, uint8_t id, const char* name, uint32_t claimed_size) {
    std::string s = tav_header(type, id, name, claimed_size);
    if (claimed_size > 1000) return s; // the data never comes
    std::string data(claimed_size, '\0');
    data[0] = char(type);
    data[1] = char(id);
    // High byte first, unlike the header: 300 is stored as 01 2C.
    data[2] = char(claimed_size >> 8);
    data[3] = char(claimed_size & 0xFF);
    // Needs a claimed_size of at least 17, or the unsigned subtraction wraps; the object's last
    // byte stays zero.
    std::memcpy(&data[16], name, std::min<size_t>(std::strlen(name), claimed_size - 17));
    return s + data;
}

} // namespace scenario
