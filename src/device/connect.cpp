/*
 * Runs two request-and-reply exchanges over MIDI System Exclusive: the connection to the
 * instrument and the reading of its display. con_px switches the exchange on, lets connect send
 * the Identity Request and do the handshake, and switches it off again whatever the result.
 * get_display does its own switching, so it needs no surrounding exchange. Both send again after a
 * timeout, up to four tries, and end at once on other errors.
 */
#include "device/connect.h"

#include "device/sysex.h"
#include "device/xfer.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "pc/console.h"
#include "shell/msgtime.h"
#include "shell/slots.h"

#include <cstring>

// The six leading blanks fill the bytes before display_text_at, which copy_display and
// display_unknown leave untouched.
char display_buffer[display_size] = "      NO DISPLAY\n\r                                    ";

namespace {

// Each limit's magnitude is one below the size of its reply array, 17 against 18 and 42 against
// 43, so a pair must change together.
constexpr int16_t identity_limit = -17;
constexpr int16_t identity_size = 18;
constexpr int16_t display_limit = -42;
constexpr int16_t display_reply_size = 43;
constexpr int16_t tries = 4;
constexpr int16_t info_at = 6; // device_info is bytes 6 to 13 of the Identity Reply

void connect_failure(bool loop_test, int16_t code) {
    pc::con_puts(loop_test ? "LOOP TEST FAILED -" : "\aCONNECT FAIL -");
    if (code == sx_too_long) {
        pc::con_puts(" Buf Overflow\r\n");
    } else if (code == sx_timeout) {
        pc::con_puts(" Check Cables");
        if (interface_kind() == kind_mpu_uart) pc::con_puts(", IRQ");
        pc::con_puts("!\n\r");
    } else if (code == sx_overrun) {
        pc::con_puts(" Data Overrun\r\n");
    } else {
        pc::con_printf(" num %d\r\n", code);
    }
    cdelay(1500);
}

// The exchange of con_px between switching the input on and off.
int16_t connect(int16_t device_id, int32_t host, uint8_t* device_info) {
    bool loop_test = device_id < 0;
    bool no_request = device_id > highest_sx_id;
    // Worked out in 32 bits because negating -32768 does not fit int16_t. A device_id of 130 gives
    // ID 2 without a request, and -5 gives a loop test with ID 5.
    int32_t used = loop_test ? -int32_t{device_id} : no_request ? device_id - 128 : device_id;
    if (used > highest_sx_id || host > highest_sx_id) {
        // no System Exclusive message can carry it
        pc::con_printf("\aCONNECT FAIL - ID %ld above 127\r\n",
                       static_cast<long>(host > highest_sx_id ? host : used));
        cdelay(1500);
        return connect_bad_id;
    }
    auto id = static_cast<int16_t>(used);
    uint8_t request[6] = {0xF0, 0x7E, static_cast<uint8_t>(id), 0x06, 0x01, 0xF7};
    uint8_t reply[identity_size] = {};
    for (int16_t t = 1; t <= tries; t++) {
        midi_flush();
        if (loop_test && interface_is_sb1()) {
            pc::con_puts("Loop Test Will Not Work\r\non SBC 1.0 Cards");
            cdelay(3000);
            return connect_no_loop_test;
        }
        // With nothing to ask, the ID's decimal digits stand in for the identity: ID 105 gives 1,
        // 0, 5. The other bytes stay zero, so the engine prints as 0.0 and channels.cpp takes it
        // as below 5.
        if (no_request) {
            reply[info_at] = static_cast<uint8_t>(id / 100);
            reply[info_at + 1] = static_cast<uint8_t>(id / 10 % 10);
            reply[info_at + 2] = static_cast<uint8_t>(id % 10);
            break;
        }
        if (sys_excl_out(request) < 0) {
            pc::con_puts("Operator Abort!\n\r");
            cdelay(1000);
            return -1;
        }
        int16_t r = sys_excl_in_exchange(reply, identity_limit);
        if (r == sx_esc) {
            pc::con_puts("Operator Abort\r\n");
            cdelay(1000);
            return -1;
        }
        // On the fourth try a timeout falls through to the failure report.
        if (r == sx_timeout && t < tries) continue;
        if (r < 0) {
            connect_failure(loop_test, r);
            return static_cast<int16_t>(r - connect_offset);
        }
        // The request should come back with its own ID in byte 2. Even a passed test returns a
        // nonzero code, so no handshake follows and con_px does not announce a connection.
        if (loop_test) {
            pc::con_printf(reply[2] == id
                               ? "Loop Test PASSED: %d out\r\n                  %d  in \r\n"
                               : "Loop Test FAILED: %d out\r\n                  %d in \r\n",
                           id, reply[2]);
            cdelay(3000);
            return static_cast<int16_t>(r - connect_offset);
        }
        break; // the handshake checks the reply to its own request
    }
    int16_t rc = sync_up(id, static_cast<int16_t>(host), transfer_size);
    // Esc keeps its plain -1; other codes move down by 300, so -4 becomes -304.
    if (rc != 0) return rc == -1 ? -1 : static_cast<int16_t>(rc - connect_offset);
    pc::con_clrscr();
    std::memcpy(device_info, reply + info_at, device_info_bytes);
    const uint8_t* d = device_info;
    pc::con_printf("ID= %x$ %x$ %x$ %x$\r\nEng= %d.%d Rev= %d.%d\r\n", d[0], d[1], d[2], d[3], d[4],
                   d[5], d[6], d[7]);
    return 0;
}

// Copies the display text from reply byte 6 up to the zero into out from
// byte 6: LF becomes CR LF, other control bytes '?'. A text that would not
// fit is cut at the end of out.
void copy_display(const uint8_t* reply, char* out) {
    // The text "A", LF, 05 becomes "A", CR, LF, "?". A line feed needs two places, so at o = 54 it
    // is dropped with all that follows, and index 55 stays free for the zero.
    int16_t o = display_text_at;
    for (int16_t i = display_text_at; reply[i] != 0; i++) {
        uint8_t b = reply[i];
        int16_t need = b == 0x0A ? 2 : 1;
        if (o + need > display_size - 1) break;
        if (b == 0x0A) out[o++] = '\r';
        out[o++] = b < 0x20 && b != 0x0A ? '?' : static_cast<char>(b);
    }
    out[o] = '\0';
}

void display_unknown(char* out) {
    out[display_text_at] = '?';
    out[display_text_at + 1] = '\0';
}

} // namespace

int16_t con_px(int16_t device_id, int16_t host_id, uint8_t* device_info) {
    pc::con_puts("ESC to ABORT\b\b\b\b\b\b\b\b\b\b\b\b");
    common('w', slot_open, 1);
    exchange_begin();
    // The sign of host_id only selects quietness; the handshake gets the magnitude. A host_id of 0
    // is quiet too.
    int32_t host = host_id < 0 ? -int32_t{host_id} : host_id;
    int16_t rc = connect(device_id, host, device_info);
    if (rc == 0 && host_id > 0) {
        pc::con_puts("\n\rDevice Connected\n\r");
        cdelay(1000);
    }
    exchange_end();
    common('w', slot_open, 0);
    return rc;
}

int16_t get_display(int16_t device_id, const char* mode, char* out) {
    uint8_t request[7] = {0xF0, 0x07, static_cast<uint8_t>(device_id), 0x64, 0x01, 0x7F, 0xF7};
    if (device_id < 0 || device_id > highest_sx_id) {
        display_unknown(out); // no message can carry such an ID
        return 0;
    }
    midi_command(midi_uart_mode);
    exchange_input(1);
    int16_t rc = 0;
    for (int16_t t = 1; t <= tries; t++) {
        midi_flush();
        if (sys_excl_out(request) < 0) {
            // Here out keeps its earlier text, unlike the failures after a sent request, which set
            // it to "?".
            pc::con_puts("DISP REQ FAILED  \r\nOR REQ ABORT   ");
            rc = -1;
            break;
        }
        uint8_t reply[display_reply_size] = {};
        int16_t r = sys_excl_in_exchange(reply, display_limit);
        if (r == sx_timeout && t < tries) continue;
        if (r < 0) {
            pc::con_puts("DISPLAY FAILED   ");
            if (r == sx_timeout) pc::con_puts("\r\nNo Response      ");
            if (r == sx_overrun) pc::con_puts("\a\r\nData Overrun     ");
            if (r == sx_too_long) pc::con_puts("\a\r\nBuffer Too Small ");
            if (r == sx_esc) pc::con_puts("\a\r\nOperator Abort!  ");
            // Timeouts and overruns count as 0, so the caller goes on with "?" as the display;
            // only Esc and an oversized reply are passed up.
            rc = r == sx_too_long || r == sx_esc ? r : 0;
            display_unknown(out);
            break;
        }
        // copy_display has no length to go by and stops at this zero.
        reply[r] = 0;
        copy_display(reply, out);
        if (mode[0] != '+') {
            // Twelve blanks wipe a prompt as long as con_px's "ESC to ABORT", then the cursor
            // steps back to where it was.
            pc::con_puts("            \b\b\b\b\b\b\b\b\b\b\b\b");
            pc::con_puts(out + display_text_at);
        }
        break;
    }
    exchange_end();
    return rc;
}
