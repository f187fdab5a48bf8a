// Big-endian words inside object data.
#include "shell/words.h"
#include <gtest/gtest.h>

namespace {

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
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(put_be16(out + 1, c.value), 0);
        EXPECT_EQ(out[0], 0xAA);
        EXPECT_EQ(out[1], c.hi);
        EXPECT_EQ(out[2], c.lo);
        EXPECT_EQ(out[3], 0xAA);
    }
}

} // namespace
