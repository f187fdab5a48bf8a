/*
 * Answers a program's port accesses as a sound card's DSP would. A written byte goes straight to
 * the MIDI wire in UART mode; otherwise it starts a command or completes one that waits for data.
 * Answers and incoming MIDI bytes share one queue to the host, which the read port empties, and
 * MIDI bytes raise the interrupt through the interrupt controller as they reach its front. All
 * state sits in one object, so there is one card at a time, and sb_install() must put it on the
 * bus first.
 */
#include "pc/sb_dsp.h"

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "pc/wire.h"

#include <cstdlib>
#include <deque>

namespace pc {

namespace {

constexpr uint16_t reset_port = 0x06;
constexpr uint16_t read_port = 0x0A;
constexpr uint16_t write_port = 0x0C;
constexpr uint16_t read_status_port = 0x0E;
constexpr uint16_t port_span = 0x10;
constexpr uint8_t status_set = 0xFF;   // bit 7 set; the other bits read as 1
constexpr uint8_t status_clear = 0x7F; // bit 7 clear
constexpr size_t host_limit = 4096;    // bytes the DSP holds for the host; more are lost
// The DSP takes no byte while its MIDI byte is still going out.
constexpr size_t transmit_holds = 1;

struct HostByte {
    uint8_t byte;
    bool irq; // MIDI input raises the interrupt; reset and version answers do not
};

// A command that takes data bytes after it.
struct DspCommand {
    uint8_t code;
    int data;
};

// No count here may exceed 2, the size of SbDsp::data, which write_byte() fills without a check of
// its own.
const DspCommand commands_with_data[] = {
    {0x10, 1}, // direct DAC sample
    {0x38, 1}, // one MIDI output byte
    {0x40, 1}, // time constant
    {0x80, 2}, // silence of n + 1 samples, then the interrupt
    {0xE0, 1}, // identification: answered with the byte inverted
};

struct SbDsp {
    bool present = false;
    uint16_t base = sb_default_base;
    int irq = sb_default_irq;
    uint8_t major = 2;
    uint8_t minor = 1;
    bool reset_high = false;
    bool uart = false;
    bool input_on = false;
    bool line_high = false;
    // Returned again when the read port is read with nothing queued.
    uint8_t last_read = 0xFF;
    uint8_t command = 0; // the command whose data bytes are awaited
    int data_needed = 0;
    int data_got = 0;
    uint8_t data[2] = {};
    uint8_t time_constant = 0;
    int accepted = 0;
    std::deque<HostByte> to_host;
    std::vector<uint8_t> writes;
    SbFaults faults;
    uint32_t generation = 0; // interrupts scheduled before a reset are void
};

SbDsp dsp;

void drive_line(bool high) {
    // An unwired or faulty interrupt counts as low, so irq_set() is never asked to raise it.
    if (dsp.irq == irq_unwired || dsp.faults.no_irq) high = false;
    if (high == dsp.line_high) return;
    dsp.line_high = high;
    irq_set(dsp.irq, high);
}

// Lowering the line also drops a request not yet taken, so two raises with no service point
// between them give one interrupt.
void raise_interrupt() {
    drive_line(false); // a fresh edge for every interrupt
    drive_line(true);
}

void to_host(uint8_t b, bool irq) {
    if (dsp.to_host.size() >= host_limit) return;
    dsp.to_host.push_back({b, irq});
    // Only a byte at the front raises the interrupt; those behind it get theirs from read_data().
    // Three MIDI bytes queued at once thus give one interrupt now and one after each of the first
    // two reads.
    if (irq && dsp.to_host.size() == 1) raise_interrupt();
}

bool busy_by_fault() {
    // With busy_from 3, three writes are accepted and the fourth finds the DSP busy.
    return dsp.faults.busy || (dsp.faults.busy_from >= 0 && dsp.accepted >= dsp.faults.busy_from);
}

bool busy() {
    return busy_by_fault() || !wire_pc_room(transmit_holds);
}

// Drops a half-received command and the queued bytes, but keeps the time constant, the write log
// and the accepted count. The new generation voids any silence still running.
void dsp_reset() {
    dsp.uart = false;
    dsp.input_on = false;
    dsp.data_needed = 0;
    dsp.to_host.clear();
    drive_line(false);
    ++dsp.generation;
    if (!dsp.faults.no_reset_answer) to_host(sb_reset_answer, false);
}

void silence(uint16_t samples) {
    // The time constant gives 256 - n microseconds per sample. With constant 156 and a count of
    // 99, that is 100 samples of 100 us, so the interrupt comes after 10 ms.
    uint64_t us = (static_cast<uint64_t>(samples) + 1) * (256u - dsp.time_constant);
    uint32_t gen = dsp.generation;
    schedule_at(now_us() + us, [gen] {
        if (dsp.present && dsp.generation == gen) raise_interrupt();
    });
}

void finish_command() {
    switch (dsp.command) {
    case 0x38:
        wire_pc_send(dsp.data[0]);
        break;
    case 0x40:
        dsp.time_constant = dsp.data[0];
        break;
    case 0x80:
        // The count arrives low byte first: 63h, 00h means 99.
        silence(static_cast<uint16_t>(dsp.data[0] | dsp.data[1] << 8));
        break;
    case 0xE0:
        to_host(static_cast<uint8_t>(~dsp.data[0]), false);
        break;
    default:
        break;
    }
}

void start_command(uint8_t c) {
    // A command with data is only noted here; finish_command() carries it out when its last byte
    // arrives.
    for (const DspCommand& dc : commands_with_data)
        if (dc.code == c) {
            dsp.command = c;
            dsp.data_needed = dc.data;
            dsp.data_got = 0;
            return;
        }
    switch (c) {
    case 0xE1:
        if (dsp.faults.no_version) break;
        to_host(dsp.major, false);
        to_host(dsp.minor, false);
        break;
    case 0x31:
        dsp.input_on = !dsp.input_on;
        break;
    case 0x35:
        if (dsp.major >= 2) dsp.uart = true; // DSP 1.x has no UART mode
        break;
    default:
        break;
    }
}

void write_byte(uint8_t v) {
    // A byte written while busy is lost: neither logged nor counted as accepted.
    if (busy()) return;
    dsp.writes.push_back(v);
    ++dsp.accepted;
    // UART mode comes before any decoding, so command codes go out as MIDI too and only the reset
    // port leaves the mode.
    if (dsp.uart) {
        wire_pc_send(v);
    } else if (dsp.data_needed > 0) {
        dsp.data[dsp.data_got++] = v;
        if (--dsp.data_needed == 0) finish_command();
    } else {
        start_command(v);
    }
}

void write_reset(uint8_t v) {
    if (v & 1) {
        // The reset happens on the fall from 1 to 0; a 0 without an earlier 1 does nothing. It
        // does not depend on busy(), so a stuck DSP can still be reset.
        dsp.reset_high = true;
    } else if (dsp.reset_high) {
        dsp.reset_high = false;
        dsp_reset();
    }
}

uint8_t read_data() {
    if (dsp.to_host.empty()) return dsp.last_read;
    dsp.last_read = dsp.to_host.front().byte;
    dsp.to_host.pop_front();
    // The next MIDI byte has moved to the front and gets its own interrupt. Answers to commands
    // get none and must be polled for.
    if (!dsp.to_host.empty() && dsp.to_host.front().irq) raise_interrupt();
    return dsp.last_read;
}

uint8_t read_port_at(uint16_t port) {
    switch (port - dsp.base) {
    case read_port:
        return read_data();
    case write_port:
        return busy_by_fault() || !wire_pc_ready(transmit_holds) ? status_set : status_clear;
    case read_status_port:
        // Lowering the line also withdraws a request the CPU has not taken yet. The queued bytes
        // stay and can still be read.
        drive_line(false); // reading the status acknowledges the interrupt
        return dsp.to_host.empty() ? status_clear : status_set;
    default:
        return 0xFF;
    }
}

void write_port_at(uint16_t port, uint8_t v) {
    if (port - dsp.base == reset_port)
        write_reset(v);
    else if (port - dsp.base == write_port)
        write_byte(v);
}

} // namespace

void sb_install(uint16_t base, int irq, uint8_t major, uint8_t minor) {
    // The old card goes first, while its base and irq are still known, so the right ports are
    // unmapped and the right line lowered.
    sb_remove();
    SbFaults faults = dsp.faults;
    uint32_t gen = dsp.generation;
    dsp = SbDsp{};
    dsp.faults = faults;
    // Counting on from the old generation, rather than from 0, keeps interrupts scheduled for an
    // earlier card from matching this one.
    dsp.generation = gen + 1;
    dsp.present = true;
    dsp.base = base;
    dsp.irq = irq;
    dsp.major = major;
    dsp.minor = minor;
    port_map(base, port_span, read_port_at, write_port_at);
}

void sb_remove() {
    if (!dsp.present) return;
    drive_line(false);
    port_unmap(dsp.base, port_span);
    dsp.present = false;
    dsp.to_host.clear();
    ++dsp.generation;
}

bool sb_present() {
    return dsp.present;
}
SbFaults& sb_faults() {
    return dsp.faults;
}
bool sb_uart_mode() {
    return dsp.uart;
}
bool sb_input_on() {
    return dsp.input_on;
}
const std::vector<uint8_t>& sb_writes() {
    return dsp.writes;
}
void sb_clear_log() {
    dsp.writes.clear();
}
// Counts reset and version answers as well as MIDI bytes.
size_t sb_pending_input() {
    return dsp.to_host.size();
}

void sb_midi_in(uint8_t byte) {
    // With neither UART mode nor the input toggle on, the byte is dropped.
    if (dsp.present && (dsp.uart || dsp.input_on)) to_host(byte, true);
}

bool parse_sb_setting(const std::string& value, uint16_t* base, int* irq, uint8_t* major,
                      uint8_t* minor) {
    if (!parse_card_setting(value, base, irq)) return false;
    *major = 2;
    *minor = 1;
    // The version follows the second comma. Once base and irq are accepted, a bad version is no
    // failure: "220,5" and "220,5,x" keep 2 and 1, "220,5,4" gives 4 and 0, and "220,5,4.13" gives
    // 4 and 13.
    size_t comma = value.find(',');
    if (comma != std::string::npos) comma = value.find(',', comma + 1);
    if (comma == std::string::npos) return true;
    const char* s = value.c_str() + comma + 1;
    char* end = nullptr;
    long maj = std::strtol(s, &end, 10);
    if (end == s || maj < 0 || maj > 255) return true;
    *major = static_cast<uint8_t>(maj);
    *minor = 0;
    if (*end != '.') return true;
    s = end + 1;
    // The minor is read as a whole number, not a fraction, so ".01" and ".1" both give 1.
    long min = std::strtol(s, &end, 10);
    if (end != s && min >= 0 && min <= 255) *minor = static_cast<uint8_t>(min);
    return true;
}

} // namespace pc
