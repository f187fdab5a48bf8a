// The utility screen's raw MIDI tools. The capture and the trace switch input
// on and off even on an SB1; the senders leave an SB1's input off, since it
// cannot send while its input is on.
#include "device/miditools.h"

#include <algorithm>

#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "objects/sxfile.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "shell/alloc_log.h"
#include "shell/hexdump.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/wait.h"

namespace {

constexpr int16_t short_pause = 500;
constexpr int16_t message_pause = 1000;
constexpr int16_t send_pause = 1;     // after a byte midi_out could not send
constexpr int16_t program_pause = 10; // after a byte prog_change could not send
constexpr int32_t bytes_per_mark = 20;
constexpr int load_tries = 3;
constexpr int16_t longest_delay = 32767; // message-time units cdelay can wait
constexpr int16_t sx_begin = 0xF0;
constexpr int16_t sx_finish = 0xF7;
constexpr int16_t program_change = 0xC0;

bool yes(const char* question) {
    pc::con_puts(question);
    return yes_key();
}

// A byte the interface keeps refusing is dropped after its tries.
void put_byte(int16_t b, int16_t pause_units) {
    for (int16_t t = 0; t < put_tries; ++t) {
        if (midi_put(static_cast<uint8_t>(b))) return;
        cdelay(pause_units);
    }
}

// The capture and load buffer: near (at most 64 KB) or far.
struct ToolBuffer {
    uint8_t* bytes = nullptr;
    bool near = false;
    int32_t size = 0;
    int32_t last = -1; // index of the last byte held
};

int16_t file_form(const ToolBuffer& b) {
    return b.near ? sx_small_buffer : sx_large_buffer;
}

// The larger of the two free-memory figures. The near figure is read as a
// signed 16-bit number, as the program always has; a figure too small to
// leave the buffer's margin allocates nothing.
bool take_buffer(ToolBuffer& b) {
    int32_t near_figure = int16_t(uint16_t(pc::near_free_space())) - memory_margin;
    int32_t far_figure = int32_t(pc::far_free_space()) - memory_margin;
    b.near = far_figure <= near_figure;
    b.size = b.near ? near_figure : far_figure;
    if (b.near)
        pc::con_printf("%u Bytes of Near Memory Available\r\n", unsigned(std::max(b.size, 0)));
    else
        pc::con_printf("%lu Bytes of Far Memory Available\r\n",
                       static_cast<unsigned long>(std::max(b.size, 0)));
    if (b.size > buffer_margin) {
        void* p = b.near ? log_malloc(uint16_t(b.size)) : log_farmalloc(uint32_t(b.size));
        b.bytes = static_cast<uint8_t*>(p);
    }
    if (b.bytes) return true;
    pc::con_puts(" No Memory Allocated\r\n");
    pc::con_puts(" Any key to exit \r\n");
    wait_key();
    return false;
}

void give_back(ToolBuffer& b) {
    if (b.near)
        log_free(b.bytes);
    else
        pc::far_free(b.bytes);
    b.bytes = nullptr;
}

void progress_mark(int16_t c, int32_t* counted) {
    if (c == sx_begin) {
        pc::con_puts("F0.");
        *counted = 0;
    } else if (c == sx_finish) {
        pc::con_puts("F7");
        *counted = 0;
    } else if (++*counted == bytes_per_mark) {
        pc::con_putch('.');
        *counted = 0;
    }
}

// MIDI input into the buffer until a key. An overrun loses input for good
// (the ring reports it until the next flush), so it ends the capture like a
// full buffer instead of letting it run on without storing anything.
void capture(ToolBuffer& b) {
    pc::con_puts("\r\n\r\n Initiate MIDI data transfer to memory NOW.\r\n\r\n");
    pc::con_puts(" Press any key to END data transfer to Memory\r\n\r\n");
    midi_io(1);
    midi_command(midi_uart_mode);
    midi_flush();
    int32_t held = 0, counted = 0;
    while (!pc::key_hit()) {
        if (held > b.size - buffer_margin) {
            pc::con_puts("\r\n \aBUFFER FULL  **** DATA INCOMPLETE ******\r\n");
            break;
        }
        int16_t c = midi_get();
        if (c == -2) {
            pc::con_puts("\r\n \aDATA OVERRUN  **** DATA INCOMPLETE ******\r\n");
            break;
        }
        if (c < 0) continue;
        b.bytes[held++] = static_cast<uint8_t>(c);
        progress_mark(c, &counted);
    }
    wait_key();
    midi_io(0);
    midi_reset();
    b.last = held - 1;
}

// A SysEx file into the buffer, three tries. False when there is nothing.
bool load(int16_t level, ToolBuffer& b, const param_rec* table) {
    for (int t = 0; t < load_tries; ++t) {
        int32_t r = file_in(level, file_form(b), b.bytes, b.bytes, b.size - buffer_margin, table);
        if (r == -1) {
            pc::con_puts("\r\n Operator Abort\r\n");
            cdelay(short_pause);
            return false;
        }
        if (r >= 0) {
            b.last = r;
            return true;
        }
        if (r != -2) pc::con_printf(" Error # = %ld\r\n", static_cast<long>(r));
    }
    return false;
}

// Bytes that are not whole System Exclusive messages go on only on 'Y'.
bool sysex_or_confirmed(const ToolBuffer& b) {
    if (b.bytes[0] == sx_begin && b.bytes[b.last] == sx_finish) return true;
    pc::con_puts("\a\r\n Caution: First byte not F0 or Last byte not F7 (Non- SysExcl data)\r\n"
                 "\r\n  CONTINUE ?  [N/Y] ");
    if (!yes_key()) return false;
    pc::con_puts("\r\n");
    return true;
}

void save(int16_t level, const ToolBuffer& b, const param_rec* table) {
    pc::con_puts("\r\n");
    if (!sysex_or_confirmed(b)) return;
    for (;;) {
        int16_t r = file_out(level, file_form(b), b.bytes, b.bytes, b.last, table);
        if (r == 0) {
            pc::con_puts(" File Saved \r\n");
            cdelay(short_pause);
            return;
        }
        if (r == -1) {
            pc::con_puts("\r\n No Action, Operator Abort");
            cdelay(short_pause);
            return;
        }
        if (r != -2) pc::con_printf("\r\n Error # = %d\r\n", r);
    }
}

void send(const ToolBuffer& b) {
    pc::con_puts("\r\n");
    if (!sysex_or_confirmed(b)) return;
    for (;;) {
        // A send stopped with Esc is not called complete; it may go again.
        bool stopped = midi_out(b.near ? mo_near : mo_far, b.bytes, b.bytes, b.last) == -1;
        if (!stopped) pc::con_puts("\r\n MIDI send complete");
        if (!yes("\r\n Send Again ? [N/Y] ")) return;
        pc::con_puts("\n\r");
    }
}

void offer(int16_t level, int16_t mode, const ToolBuffer& b, const param_rec* table) {
    pc::con_printf("\r\n %ld BYTES RECEIVED!\r\n\r\n ", static_cast<long>(b.last + 1));
    if (b.last < 0) {
        pc::con_puts("\r\n No Action");
        cdelay(short_pause);
        return;
    }
    if (yes("\r\n ------ Want to Display [N/Y] ?  ")) {
        if (b.near)
            hex_out(b.bytes, b.last);
        else
            fhex_out(b.bytes, b.last);
    }
    if (yes("\r\n ------ Want to Print   [N/Y] ?  ")) {
        if (b.near)
            p_hex_out(b.bytes, b.last);
        else
            fp_hex_out(b.bytes, b.last);
    }
    if (mode == mu_capture && yes("\r\n ------ SAVE to FILE    [N/Y] ?  ")) save(level, b, table);
    if (mode == mu_load_file && yes("\r\n ------ SEND to MIDI    [N/Y] ?  ")) send(b);
}

// The pause after each F7 in message-time units. The key is echoed, then
// read again as the first key of the number, whose echo writes over it. A
// delay that cdelay cannot wait (negative ones would change its unit) stands
// at its nearest limit.
int16_t ask_delay() {
    pc::con_puts(" Enter Delay (in seconds) between SysExcl messages [Enter = 0] ");
    int k = read_key_code();
    if ((k & 0x7F) == key_enter) return 0;
    pc::key_ungetch(k);
    pc::con_printf("%c", k);
    pc::con_putch('\b');
    double seconds = 0;
    int got = pc::con_scan_double(&seconds);
    if (wait_key() == key_esc || got != 1) return 0;
    double units = seconds * 1000;
    if (!(units > 0)) return 0;
    return units >= longest_delay ? longest_delay : static_cast<int16_t>(units);
}

// ---- the trace

struct Trace {
    int16_t byte = 0;
    int16_t channel = 0;  // running status: channel 1 to 16 ...
    int16_t kind = 1;     // ... and bits 4 to 6 of the status byte
    bool pending = false; // the byte that ended a dump is decoded next
};

// Data bytes print as signed 8-bit numbers; a time-out (-1) prints as -1.
int s8(int16_t v) {
    return static_cast<int8_t>(v);
}

// Hex fields print 16 bits, so a time-out shows as FFFF.
unsigned hex16(int16_t v) {
    return static_cast<uint16_t>(v);
}

void channel_line(int16_t kind, int16_t channel, int16_t d1) {
    switch (kind) {
    case 0:
        pc::con_printf("Note off            channel=%-2d key=%-3d velocity=%-3d\r\n", channel,
                       s8(d1), s8(midigetw()));
        break;
    case 1:
        pc::con_printf("Note on             channel=%-2d key=%-3d velocity=%-3d\r\n", channel,
                       s8(d1), s8(midigetw()));
        break;
    case 2:
        pc::con_printf("Key aftertouch      channel=%-2d key=%-3d pressure=%-3d\r\n", channel,
                       s8(d1), s8(midigetw()));
        break;
    case 3:
        pc::con_printf("Control change      channel=%-2d controller=%-3d value=%-3d\r\n", channel,
                       s8(d1), s8(midigetw()));
        break;
    case 4:
        pc::con_printf("Program change      channel=%-2d program=%-3d\r\n", channel, s8(d1));
        break;
    case 5:
        pc::con_printf("Channel aftertouch  channel=%-2d pressure=%-3d\r\n", channel, s8(d1));
        break;
    default:
        pc::con_printf("Pitch bend          channel=%-2d bend=0x%04X\r\n", channel,
                       hex16(int16_t(s8(midigetw()) * 128 + s8(d1))));
        break;
    }
}

// The bytes after F0 up to the first with bit 7 set, 16 to a line. A byte
// other than F7 that ends the dump is decoded next; a time-out only ends it.
void sysex_dump(Trace& t) {
    pc::con_puts("System exclusive    ");
    int16_t c = 0;
    int n = 0;
    do {
        c = midigetw();
        pc::con_printf("%02X ", hex16(c));
        if (++n % 16 == 0) pc::con_puts("\r\n                    ");
    } while (!(c & 0x80));
    pc::con_puts("\n\r");
    if (c >= 0 && c != sx_finish) {
        t.byte = c;
        t.pending = true;
    }
}

void system_line(Trace& t, int16_t status) {
    switch (status) {
    case 0xF0:
        sysex_dump(t);
        break;
    case 0xF1:
        pc::con_printf("MIDI time code      code=%02X\r\n", hex16(midigetw()));
        break;
    case 0xF2: {
        int d1 = s8(midigetw());
        pc::con_printf("Song position       beats=%-2d\r\n", s8(midigetw()) * 128 + d1);
        break;
    }
    case 0xF3:
        pc::con_printf("Song select         song=%-2d\r\n", s8(midigetw()));
        break;
    case 0xF4:
    case 0xF5:
    case 0xF7:
        pc::con_printf("Undefined           status=%02X\r\n", hex16(status));
        break;
    case 0xF6:
        pc::con_puts("Tune request");
        break;
    case 0xF8:
        pc::con_puts("Clock");
        break;
    case 0xFA:
        pc::con_puts("Start");
        break;
    case 0xFB:
        pc::con_puts("Continue");
        break;
    case 0xFC:
        pc::con_puts("Stop");
        break;
    case 0xFE:
        pc::con_puts("Active Sensing");
        break;
    case 0xFF:
        pc::con_puts("System reset");
        break;
    default: // F9, FD
        break;
    }
}

// System messages leave the running status as it was.
void decode(Trace& t) {
    int16_t b = t.byte;
    if (b >= 0xF0) {
        system_line(t, b);
        return;
    }
    int16_t d1 = b;
    if (b >= 0x80) {
        t.channel = static_cast<int16_t>((b & 0x0F) + 1);
        t.kind = static_cast<int16_t>((b >> 4) & 7);
        d1 = midigetw();
    }
    channel_line(t.kind, t.channel, d1);
}

} // namespace

void midi_utility(int16_t level, int16_t mode, int16_t, const param_rec* table) {
    ToolBuffer b;
    if (!take_buffer(b)) return;
    bool held = true;
    if (mode == mu_capture)
        capture(b);
    else
        held = load(level, b, table);
    if (held) offer(level, mode, b, table);
    give_back(b);
    pc::con_puts("\r\n\r\n");
}

int16_t midi_out(int16_t mode, const uint8_t* buffer, const uint8_t* far_buffer, int32_t last) {
    const uint8_t* bytes = mode == mo_near ? buffer : far_buffer;
    int16_t delay = ask_delay();
    pc::con_puts("\r\n Sending Data ");
    exchange_begin();
    midi_flush();
    for (int32_t i = 0; i <= last; ++i) {
        put_byte(bytes[i], send_pause);
        if (bytes[i] == sx_begin) pc::con_puts("F0.");
        if (bytes[i] == sx_finish) {
            pc::con_puts("F7");
            cdelay(delay);
        }
        if ((i + 1) % bytes_per_mark != 0) continue;
        if (esc_waiting_7bit()) {
            pc::con_puts("\a \r\nAborted\r\n");
            cdelay(short_pause);
            exchange_end();
            return -1;
        }
        pc::con_putch('.');
    }
    exchange_end();
    return 0;
}

namespace {

// 0 a number, -2 Esc; asked again while int_in says so.
int16_t ask_number(int16_t* v) {
    for (;;) {
        int16_t r = int_in(v);
        if (r != -1) return r;
    }
}

} // namespace

void prog_change(const uint8_t* device_info) {
    int16_t channel = 0, program = 0;
    pc::con_puts("\r\nCHANNEL (1- 16) => ");
    if (ask_number(&channel) != 0) return;
    const bool counts_from_1 = device_info[6] < 5; // setups below 5
    pc::con_printf("\r\nPROGRAM (%d-%d) => ", counts_from_1 ? 1 : 0, counts_from_1 ? 128 : 127);
    if (ask_number(&program) != 0) return;
    pc::con_printf("\r\n Channel = %d      Program = %d \r\n", channel, program);
    pc::con_puts("\r\n\r\n");
    exchange_begin();
    if (counts_from_1) --program;
    if (program < 0 || program > 127 || channel < 1 || channel > 16) {
        pc::con_puts("\r\n Parameter out of range ---  re-enter \a\r\n");
    } else {
        put_byte(static_cast<int16_t>(program_change + channel - 1), program_pause);
        put_byte(program, program_pause);
    }
    exchange_end();
    // The utility's next pass clears the window: the lines stay for a pause.
    cdelay(message_pause);
}

// An overrun loses input until the next flush: it is said and the input
// flushed, so that the trace goes on with what comes next.
int16_t tk_itrace() {
    pc::con_puts("Press any key to end trace.\r\n");
    midi_io(1);
    midi_command(midi_uart_mode);
    midi_flush();
    Trace t;
    while (!pc::key_hit()) {
        if (!t.pending) {
            int16_t c = midi_get();
            if (c == -2) {
                pc::con_puts("\r\nInput overrun, bytes lost\r\n");
                midi_flush();
            }
            if (c < 0) continue;
            t.byte = c;
        }
        t.pending = false;
        decode(t);
    }
    midi_io(0);
    midi_reset();
    pc::con_puts("\r\nPress any key to exit");
    wait_key();
    wait_key();
    return 0;
}

int16_t midigetw() {
    int32_t deadline = pc::bios_ticks() + 2 * int32_t(get_wait());
    int16_t r = -1;
    while (pc::bios_ticks() < deadline) {
        r = midi_get();
        if (r >= 0) return r;
    }
    return r;
}
