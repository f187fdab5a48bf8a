/*
 * Bytes enter at BTAIL and leave at BHEAD; RCA tells full from empty, since the two positions then
 * coincide.
 */
#include "midi/receive_ring.h"

#include "pc/ports.h"

void ring_reset(ReceiveRing& r) {
    r.BHEAD = 0;
    r.BTAIL = 0;
    r.RCA = 0;
}

void ring_store(ReceiveRing& r, uint8_t byte) {
    r.BFBEG[r.BTAIL] = byte;
    r.BTAIL = static_cast<uint16_t>((r.BTAIL + 1) % r.size);
    // At size 2048, the 2049th untaken byte makes RCA 2049, which ring_take reports as -2.
    if (r.RCA <= static_cast<int16_t>(r.size)) ++r.RCA;
}

int16_t ring_take_unchecked(ReceiveRing& r) {
    if (r.RCA <= 0) return -1;
    uint8_t b = r.BFBEG[r.BHEAD];
    r.BHEAD = static_cast<uint16_t>((r.BHEAD + 1) % r.size);
    --r.RCA;
    pc::byte_taken();
    return b;
}

int16_t ring_take(ReceiveRing& r) {
    if (r.RCA > static_cast<int16_t>(r.size)) return -2;
    return ring_take_unchecked(r);
}
