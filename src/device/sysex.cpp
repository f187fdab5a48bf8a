#include "device/sysex.h"

#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/wait.h"

SysexState sysex;

void sysex_reset() {
    sysex = SysexState{};
}

void sysex_new_exchange() {
    sysex.quiet_to_start = 1;
}

// Real-time bytes (a keyboard's clock, active sensing) may never stop, so
// they do not count as the line being busy; a key waiting (Esc) ends it too,
// left for the next send to read.
void sysex_settle() {
    constexpr int32_t quiet_ticks = 2;
    constexpr int first_real_time = 0xF8;
    int32_t last = pc::bios_ticks();
    int32_t end = last + 2 * static_cast<int32_t>(get_wait());
    for (int32_t now = last; now - last <= quiet_ticks && now <= end && !pc::key_hit();
         now = pc::bios_ticks()) {
        int b = midi_get();
        if (b >= 0 && b < first_real_time)
            last = now;
        else if (b < 0)
            cdelay(1);
    }
    sysex.cut_message = 0;
    sysex_new_exchange();
}

namespace {

constexpr int end_tries = 100;

bool past(int32_t deadline) {
    return pc::bios_ticks() > deadline;
}

// The time a report spends waiting for the operator is not the instrument's:
// the deadline moves on by it.
void report_outside_deadline(void (*report)(uint8_t), uint8_t b, int32_t* deadline) {
    int32_t before = pc::bios_ticks();
    report(b);
    *deadline += pc::bios_ticks() - before;
}

int16_t empty_message(uint8_t* buf, int16_t code) {
    buf[0] = sx_start;
    buf[1] = sx_end;
    return code;
}

// Bytes dropped for a status byte while the filter is on, the status byte
// itself counted.
int16_t filter_skip(uint8_t b) {
    if (b == sx_end) return 0;
    switch (b & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        break;
    }
    if (b == 0xF1 || b == 0xF3) return 2;
    if (b == 0xF2) return 3;
    return 1;
}

void stray_report(uint8_t b) {
    pc::con_puts("\aFirst not F0 !\n\r");
    pc::con_printf(" = %2X (hex)\n\r", b);
    pc::con_puts("Midi Error!");
    pc::con_puts("\n\rPress Any Key");
    wait_key();
}

void loop_warning(uint8_t b) {
    sysex.loop_warning_shown = 1;
    pc::con_clrscr();
    pc::con_puts("\aUndesired MIDI data in LOOP!\n\r");
    pc::con_printf("Check MIDI IN for %2X (hex)\n\r", b);
    pc::con_puts("Expect Problems. Last Warning!");
    cdelay(3000);
    pc::con_puts("\n\rPress Any Key");
    wait_key();
    pc::con_clrscr();
    pc::con_puts("Wait.. or ESC to ABORT");
}

// Bytes dropped without a report: the rest of a message whose receive
// stopped early (up to its F7), what an earlier exchange left, and the rest of
// a run of stray bytes already reported (up to the next F0), so that one bad
// message or run is not reported byte by byte.
bool quietly_dropped(int b) {
    if (sysex.quiet_to_start) return true;
    if (!sysex.cut_message) return false;
    if (b == sx_end) sysex.cut_message = 0;
    return true;
}

// Waits for the F0: 0 when it came, else the result to return.
int16_t wait_start(uint8_t* buf, int32_t* deadline) {
    for (;;) {
        if (esc_waiting()) return empty_message(buf, sx_esc);
        int b = midi_get();
        if (b == sx_start) {
            buf[0] = sx_start;
            sysex.cut_message = 0;
            sysex.quiet_to_start = 0;
            return 0;
        }
        if (b == -2) return empty_message(buf, sx_overrun);
        if (b >= 0 && quietly_dropped(b)) {
            if (past(*deadline)) return empty_message(buf, sx_timeout);
            continue;
        }
        if (b >= 0) {
            report_outside_deadline(stray_report, static_cast<uint8_t>(b), deadline);
            sysex.quiet_to_start = 1;
        }
        if (past(*deadline)) return empty_message(buf, sx_timeout);
        cdelay(10);
    }
}

} // namespace

int16_t sys_excl_out(const uint8_t* msg) {
    for (int i = 0;;) {
        if (esc_waiting()) {
            for (int t = 0; t < end_tries && midi_put(sx_end) == 0; t++)
                cdelay(1);
            return sx_esc;
        }
        if (midi_put(msg[i]) == 0) {
            cdelay(1);
            continue;
        }
        if (msg[i++] == sx_end) return 0;
    }
}

int16_t sys_excl_in(uint8_t* buf, int16_t limit) {
    bool filter = limit < 0;
    if (filter) limit = static_cast<int16_t>(-limit);
    int32_t deadline = pc::bios_ticks() + 2 * static_cast<int32_t>(get_wait());
    if (int16_t r = wait_start(buf, &deadline); r != 0) return r;
    int16_t count = 1, skip = 0;
    for (;;) {
        if (esc_waiting()) {
            if (count > 1) buf[count - 1] = sx_end;
            sysex.cut_message = 1;
            return sx_esc;
        }
        if (count > limit) {
            buf[count - 1] = sx_end;
            sysex.cut_message = 1;
            return sx_too_long;
        }
        int got = midi_get();
        if (got < 0) {
            if (past(deadline)) {
                sysex.cut_message = 1;
                return empty_message(buf, sx_timeout);
            }
            cdelay(1);
            continue;
        }
        uint8_t b = static_cast<uint8_t>(got);
        if (filter && b > 0x7F) {
            skip = filter_skip(b);
            if (b != sx_end && !sysex.loop_warning_shown)
                report_outside_deadline(loop_warning, b, &deadline);
        }
        if (skip == 0)
            buf[count++] = b;
        else
            skip--;
        if (b == sx_end) return static_cast<int16_t>(count - 1);
    }
}

int16_t sys_excl_in_exchange(uint8_t* buf, int16_t limit) {
    if (interface_is_sb1()) midi_io(1);
    int16_t r = sys_excl_in(buf, limit);
    if (interface_is_sb1()) midi_io(0);
    return r;
}
