/*
 * Opens a transfer by allocating the packet buffer, opening the packet sender and receiver on it
 * and running a five-message handshake, then closes it in xfer_close. The handshake gets up to
 * four attempts, each starting again from the identity request. The buffer pointer, the spinner
 * and the last replies stay in the shared xfer state between calls. A setup that fails has already
 * released what it took, so xfer_close belongs only after a setup that returned 0.
 */
#include "device/xfer.h"

#include "device/packets.h"
#include "device/sysex.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"
#include "shell/msgtime.h"

#include <cstring>

XferState xfer;

// Only the pointer is cleared, not the memory behind it, so a buffer still held here would be
// lost.
void xfer_reset() {
    xfer = XferState{};
}

namespace {

constexpr int16_t sync_limit = -15;
constexpr int16_t attempts = 4;
constexpr uint8_t sync_first = 0x78;
constexpr int stages = 5;

const char spinner_cycle[] = " .:*#";

char next_spinner(char c) {
    const char* at = std::strchr(spinner_cycle, c);
    // strchr also finds the terminator, so a zero character is caught here before at[1] could read
    // past the array.
    if (!at || c == '\0') return spinner_cycle[0];
    return at[1] ? at[1] : spinner_cycle[0];
}

// Why the last attempt of the handshake failed.
enum class SyncFail { receive, identity, second, third };

struct SyncAttempt {
    SyncFail fail;
    int16_t stage;
    int16_t code;
};

int16_t receive_reply(uint8_t* buf) {
    // Zeroed first so that a short reply cannot pass on bytes left from the previous one; the
    // checks at index 3 then see 0.
    std::memset(buf, 0, sync_reply_size);
    return sys_excl_in_exchange(buf, sync_limit);
}

// One attempt of the five stages: 0 passed, -1 Esc while sending, 1 failed
// (what failed in *why).
int16_t sync_attempt(uint8_t* const messages[stages], SyncAttempt* why) {
    static const uint8_t identity_check[4] = {0x06, 0x02, 0x07, 0x64};
    for (int16_t stage = 1; stage <= stages; stage++) {
        if (sys_excl_out(messages[stage - 1]) < 0) return -1;
        // No reply is read after the fifth message: sync_reply still holds the answer to the
        // fourth, which is checked for 0x7B after the loop.
        if (stage == stages) break;
        uint8_t* buf = stage == 1 ? xfer.identity_reply : xfer.sync_reply;
        int16_t r = receive_reply(buf);
        // An Esc while waiting for a reply arrives here as -1 and counts as a failed attempt; only
        // an Esc while sending ends the handshake.
        if (r < 0) {
            *why = SyncAttempt{SyncFail::receive, stage, r};
            return 1;
        }
        if (stage == 1 && std::memcmp(buf + 3, identity_check, 4) != 0) {
            *why = SyncAttempt{SyncFail::identity, stage, r};
            return 1;
        }
        if (stage == 3 && buf[3] != 0x7A) {
            *why = SyncAttempt{SyncFail::second, stage, r};
            return 1;
        }
    }
    if (xfer.sync_reply[3] != 0x7B) {
        *why = SyncAttempt{SyncFail::third, stages, 0};
        return 1;
    }
    return 0;
}

void sync_report(const SyncAttempt& why) {
    switch (why.fail) {
    case SyncFail::receive:
        pc::con_printf("\a\n\rRetrys Fail Sync# %d\n\rSys_excl_in %d", why.stage, why.code);
        break;
    case SyncFail::identity:
        pc::con_printf("\a\n\rFirst Sync msg Error len=%d", why.code);
        break;
    case SyncFail::second:
        pc::con_puts("\a\n\rSecond Sync msg Error");
        break;
    case SyncFail::third:
        pc::con_puts("\a\n\rSync Three msg Error");
        break;
    }
}

int16_t free_buffer() {
    if (!xfer.xfer_buffer) {
        pc::con_puts("xfer_su error -8 no buf alloc");
        wait_key();
        return -8;
    }
    log_free(xfer.xfer_buffer);
    xfer.xfer_buffer = nullptr;
    return 0;
}

int16_t refuse_open(const char* text, int16_t code) {
    pc::con_puts(text);
    wait_key();
    return code;
}

bool id_fits(int16_t id) {
    return id >= 0 && id <= highest_sx_id;
}

} // namespace

// One extra byte for each started group of seven, plus 21: a size of 256 gives 256 + 37 + 21 =
// 314.
int16_t xfer_length(int16_t size) {
    return static_cast<int16_t>(size + (size + 6) / 7 + 21);
}

int16_t sync_up(int16_t device_id, int16_t host_id, int16_t size) {
    uint8_t identity_request[6] = {0xF0, 0x7E, 0, 0x06, 0x01, 0xF7};
    uint8_t sync_messages[4][10];
    uint8_t* messages[stages] = {identity_request, sync_messages[0], sync_messages[1],
                                 sync_messages[2], sync_messages[3]};
    identity_request[2] = static_cast<uint8_t>(device_id);
    for (int t = 0; t < 4; t++) {
        uint8_t* m = sync_messages[t];
        m[0] = sx_start;
        m[1] = 0x07;
        m[2] = static_cast<uint8_t>(device_id);
        m[3] = static_cast<uint8_t>(sync_first + t);
        m[4] = static_cast<uint8_t>(host_id);
        m[5] = 0x01;
        m[6] = 0x01;
        m[7] = static_cast<uint8_t>((size & 0x7F00) >> 8);
        m[8] = static_cast<uint8_t>(size & 0xFF);
        m[9] = sx_end;
    }
    SyncAttempt why{SyncFail::receive, 1, 0};
    for (int16_t attempt = 1; attempt <= attempts; attempt++) {
        // Without this, a late reply to the failed attempt could be read as the answer to the new
        // identity request.
        if (attempt > 1) sysex_settle();
        xfer.identity_reply[3] = 0;
        int16_t r = sync_attempt(messages, &why);
        if (r == 0) return 0;
        if (r < 0) {
            pc::con_puts("\a\n\rOperator Abort!");
            cdelay(1000);
            return -1;
        }
    }
    sync_report(why);
    cdelay(1500);
    return sx_timeout;
}

int16_t xfer_setup(int16_t device_id, int16_t host_id, int16_t size) {
    // Must precede the open checks: xfer_close comes through here while the sender and receiver
    // are still open, and would be refused with -5.
    if (size == xfer_free_mode) return free_buffer();
    if (!id_fits(device_id) || !id_fits(host_id)) {
        pc::con_printf("xfer_setup: SysEx ID %d/%d not 0 to 127\r\n", device_id, host_id);
        cdelay(1500);
        return xfer_bad_id;
    }
    // a transfer already open is left as it is: its buffer and sides stay its own
    if (packets.sender.open) return refuse_open("xfersu -5 send_bin_data active\r\n", -5);
    if (packets.receiver.open) return refuse_open("xfersu -6  get_bin_data active\r\n", -6);
    int16_t length = xfer_length(size);
    uint8_t* buf = static_cast<uint8_t*>(log_malloc(static_cast<uint16_t>(length + 1)));
    if (!buf) {
        pc::con_puts("NOT ENOUGH MEMORY for Xfer_Setup\r\n");
        cdelay(1500);
        return -7;
    }
    xfer.xfer_buffer = buf;
    buf[0] = static_cast<uint8_t>(device_id);
    buf[1] = static_cast<uint8_t>(host_id);
    // Low byte first: a length of 314 is stored as 58 and 1.
    buf[2] = static_cast<uint8_t>(length & 0xFF);
    buf[3] = static_cast<uint8_t>((length & 0x7F00) >> 8);
    send_bin_data(buf, pk_open);
    get_bin_data(buf, pk_open);
    exchange_begin();
    midi_flush();
    sysex_new_exchange();
    xfer.transfer_spinner = next_spinner(xfer.transfer_spinner);
    pc::con_printf(" MIDI Transfer! %c (Wait or [Esc] to Abort)\r\n", xfer.transfer_spinner);
    int16_t rc = sync_up(device_id, host_id, size);
    // The result of the close is dropped, so the caller gets the handshake's code.
    if (rc != 0) xfer_close();
    return rc;
}

int16_t xfer_close() {
    // A step that fails ends the close: without a buffer it stops at -11, after the message and
    // key wait in free_buffer, and exchange_end is not reached.
    if (xfer_setup(0, 0, xfer_free_mode) != 0) return -11;
    if (send_bin_data(nullptr, pk_close) != 0) return -10;
    if (get_bin_data(nullptr, pk_close) != 0) return -9;
    exchange_end();
    return 0;
}
