#include "pc/media_vision.h"

#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/wire.h"

#include <deque>

namespace pc {

namespace {

constexpr size_t fifo_limit = 16;    // the port's own FIFO while interrupts are held off
constexpr size_t transmit_holds = 2; // the port's UART: the byte going out and one more
constexpr int send_waits = 100;      // a byte's times a send waits for room at most

struct MediaVision {
    bool present = false;
    MvReceiver receiver = nullptr;
    std::deque<uint8_t> fifo;
};

MediaVision mv;

// The port's interrupt: what the FIFO holds goes to the library.
void deliver() {
    while (mv.receiver && int_enabled() && !mv.fifo.empty()) {
        uint8_t b = mv.fifo.front();
        mv.fifo.pop_front();
        mv.receiver(b);
    }
}

} // namespace

void media_vision_install() {
    media_vision_remove();
    mv = MediaVision{};
    mv.present = true;
    add_service_hook(deliver);
}

void media_vision_remove() {
    if (!mv.present) return;
    remove_service_hook(deliver);
    mv = MediaVision{};
}

bool media_vision_present() {
    return mv.present;
}

bool mv_port_enable(MvReceiver receiver) {
    if (!mv.present) return false;
    mv.receiver = receiver;
    mv.fifo.clear();
    return true;
}

void mv_port_disable() {
    mv.receiver = nullptr;
    mv.fifo.clear();
}

bool mv_port_enabled() {
    return mv.receiver != nullptr;
}

// The library waits for its port to take the byte, as for a UART; a wire
// whose device takes nothing does not hold it up for long.
void mv_port_send(uint8_t byte) {
    if (!mv.receiver) return;
    for (int n = 0; n < send_waits && !wire_pc_room(transmit_holds); ++n)
        wire_wait_room();
    wire_pc_send(byte);
}

void media_vision_midi_in(uint8_t byte) {
    if (!mv.receiver || mv.fifo.size() >= fifo_limit) return;
    mv.fifo.push_back(byte);
    deliver();
}

} // namespace pc
