/*
 * Checks the packet coding against two messages written out byte by byte, then by round trip over
 * many lengths. The packet helper and the round trip call the same sim functions, so it is the
 * written-out messages that pin down bit order and checksum.
 */
#include "host_side.h"

#include <gtest/gtest.h>

using namespace simtest;

TEST(SimCodec, WorkedExampleOfNineBytes) {
    // Each group of up to seven bytes is followed by a byte of their top bits, shifted in from the
    // first byte on: 0x80 and 0x86 give 1000001 = 0x41. The short group 0x87, 0x08 gives 10 =
    // 0x02.
    Bytes m = packet(0, host, 0, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x86, 0x87, 0x08});
    EXPECT_EQ(m, (Bytes{0xF0, 0x07, 0x00, 0x7C, 0x45, 0x00, 0x00, 0x09, 0x00, 0x01, 0x02,
                        0x03, 0x04, 0x05, 0x06, 0x41, 0x07, 0x08, 0x02, 0x09, 0x36, 0xF7}));
}

TEST(SimCodec, WorkedExampleOfACreateRequest) {
    Bytes m = packet(0, host, 3, {0x64, 0x04, 0x50, 0x05, 0x00, 0x00, 0x00, 0xF0});
    EXPECT_EQ(m, (Bytes{0xF0, 0x07, 0x00, 0x7C, 0x45, 0x03, 0x00, 0x08, 0x64, 0x04, 0x50,
                        0x05, 0x00, 0x00, 0x00, 0x00, 0x70, 0x01, 0x76, 0x21, 0xF7}));
}

TEST(SimCodec, RoundTripsEveryLengthAndTopBit) {
    for (size_t n : {0, 1, 6, 7, 8, 13, 14, 15, 128, 266}) {
        Bytes p(n);
        for (size_t i = 0; i < n; i++)
            p[i] = static_cast<uint8_t>(i * 37 + (i % 3 ? 0x80 : 0));
        Bytes coded(sim::coded_length(n));
        ASSERT_EQ(sim::encode_groups(p.data(), n, coded.data()), coded.size());
        for (uint8_t b : coded)
            EXPECT_LT(b, 0x80);
        Bytes back(n);
        sim::decode_groups(coded.data(), n, back.data());
        EXPECT_EQ(back, p) << n;
    }
}

TEST(SimCodec, EmptyPayloadHasNoGroupsAndZeroChecksum) {
    EXPECT_EQ(sim::coded_length(0), 0u);
    EXPECT_EQ(sim::packet_checksum(nullptr, 0), 0);
    EXPECT_EQ(packet(0, host, 5, {}), (Bytes{0xF0, 0x07, 0, 0x7C, 0x45, 5, 0, 0, 0, 0, 0xF7}));
}
