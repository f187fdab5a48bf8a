#pragma once
#include "host_side.h"

#include <gtest/gtest.h>

namespace simtest {

// An instrument with no wire: what it sends is read from its sent log.
class SimTest : public ::testing::Test {
  protected:
    sim::Instrument inst;
    size_t seen = 0;
    uint64_t now = 0;

    void send(const Bytes& m) { now = feed(inst, m, now); }
    // The messages sent since the last call.
    std::vector<Bytes> answers() {
        std::vector<Bytes> out;
        for (; seen < inst.sent.size(); seen++)
            out.push_back(inst.sent[seen].bytes);
        return out;
    }
    void sync(uint8_t dev = 0) {
        for (uint8_t t = 0x78; t <= 0x7B; t++)
            send({0xF0, 0x07, dev, t, host, 1, 1, 1, 0, 0xF7});
        answers();
    }
    // Sends a request and returns the answers: the ACK first, then the reply.
    std::vector<Bytes> ask(uint8_t seq, const Bytes& req) {
        send(host_packet(seq, req));
        return answers();
    }
};

} // namespace simtest
