// Big-endian 16- and 32-bit words.
#include "shell/words.h"
#include <gtest/gtest.h>

namespace {

// Table rows hold both byte orders of trouble: a set top bit makes the value negative, so 0x80
// 0x01 is 0x8001 = 32769 and reads as 32769 - 65536 = -32767.
TEST(WordsTest, GetAndPutBigEndian) {
    struct Case {
        uint8_t hi, lo;
        int16_t value;
    } cases[] = {
        {0x80, 0x01, -32767}, {0x01, 0x00, 256},    {0xFF, 0xFE, -2},     {0x00, 0x00, 0},
        {0x7F, 0xFF, 32767},  {0x80, 0x00, -32768}, {0x12, 0x34, 0x1234}, {0xFF, 0xFF, -1},
    };
    for (const Case& c : cases) {
        uint8_t in[2] = {c.hi, c.lo};
        EXPECT_EQ(get_be16(in), c.value);
        // Writing at out + 1 leaves a 0xAA guard on each side, so a put that touches more than two
        // bytes shows.
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(put_be16(out + 1, c.value), 0);
        EXPECT_EQ(out[0], 0xAA);
        EXPECT_EQ(out[1], c.hi);
        EXPECT_EQ(out[2], c.lo);
        EXPECT_EQ(out[3], 0xAA);
    }
}

TEST(WordsTest, GetAndPut32BitBigEndian) {
    const uint8_t be[] = {0x80, 0x01, 0x02, 0xFF};
    EXPECT_EQ(get_be32(be), 0x800102FFu);
    uint8_t out[4];
    put_be32(out, 0x0102A0FFu);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x02);
    EXPECT_EQ(out[2], 0xA0);
    EXPECT_EQ(out[3], 0xFF);
}

} // namespace
