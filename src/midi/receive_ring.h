// The receive ring of the card drivers: the interrupt side stores, the main
// side takes with interrupts disabled. Stored bytes beyond the buffer size
// overwrite the oldest; the count then stands above the size and reads as
// overrun until the next reset. The count stops at size + 1 so that a long
// flood cannot wrap it back into a plausible value.
#pragma once
#include <cstdint>

constexpr uint16_t receive_ring_bytes = 2048; // the Music Feature card uses 1024 of them

struct ReceiveRing {
    uint8_t BFBEG[receive_ring_bytes];
    uint16_t size = receive_ring_bytes;
    uint16_t BHEAD = 0; // read position
    uint16_t BTAIL = 0; // write position
    int16_t RCA = 0;    // stored, not yet taken
};

void ring_reset(ReceiveRing& r);
void ring_store(ReceiveRing& r, uint8_t byte);
// A byte (0 to 255), -1 nothing waits, -2 the ring overran. A byte taken is
// a service point of the PC (work done, not a look).
int16_t ring_take(ReceiveRing& r);
// The same without the overrun report (the Music Feature card's ring).
int16_t ring_take_unchecked(ReceiveRing& r);
