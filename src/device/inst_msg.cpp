#include "device/inst_msg.h"

#include "device/packets.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"
#include "shell/msgtime.h"

#include <cstring>

namespace {

constexpr int tries = 4;

struct CodeText {
    int16_t code;
    const char* text;
};

const CodeText send_texts[] = {
    {-134, "\aDvr data overrun"},    {-133, "\aTime Out"},
    {-107, "\aOut of Memory"},       {-105, "\aNAK Three Times"},
    {-104, "\aRply Not ACK or NAK"}, {-103, "\aAck msg len > Ack"},
    {-102, "\aAck msg > buff"},
};

const CodeText receive_texts[] = {
    {-214, "\aDrvr Buf Data Overrun"}, {-213, "\aTime out "},
    {-210, "\aBuffer data to sml"},    {-209, "\aChecksum Error"},
    {-208, "\aData buf too small"},    {-207, "\aLen != calc Len"},
    {-206, "\aWrong Packet"},          {-205, "\aNot from Src ID"},
    {-204, "\aByte 4 wrong"},          {-203, "\aReturn not my ID"},
    {-202, "\aNot Inst message"},
};

void put_field(uint8_t* h, int32_t v) {
    h[0] = static_cast<uint8_t>((v >> 24) & 0x7F);
    h[1] = static_cast<uint8_t>((v >> 16) & 0xFF);
    h[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
    h[3] = static_cast<uint8_t>(v & 0xFF);
}

int16_t payload_size(int16_t type) {
    switch (type) {
    case im_create_request:
        return 8;
    case im_read_request:
    case im_write_chunk:
        return inst_header;
    default:
        return 4;
    }
}

constexpr uint8_t maker_id = 0x07;

// A message from the instrument of the given kind (a data packet, an ACK or
// a NAK) in this transfer: its IDs are the transfer's.
bool from_instrument(const uint8_t* m, uint8_t kind) {
    const PacketSide& s = packets.receiver;
    return m[1] == maker_id && m[2] == s.host_id && m[3] == kind && m[4] == s.device_id;
}

bool ack_or_nak(const uint8_t* m) {
    return from_instrument(m, msg_ack) || from_instrument(m, msg_nak);
}

int16_t seq_before(int16_t s) {
    return static_cast<int16_t>((s + seq_modulo - 1) % seq_modulo);
}

// The ACK of the packet just sent. What is left from before is passed over:
// an ACK or NAK for another number, a packet the receiver does not expect.
// The reply's first packet, come in place of the ACK (which was lost or
// damaged), shows that the request arrived; it is asked for again whole.
int16_t await_ack() {
    const uint8_t* m = packets.answer;
    for (int passed = 0;; passed++) {
        int16_t rc = wait_ack();
        if (rc == 0 || rc == -1 || rc == -33 || rc == -34 || passed == tries) return rc;
        bool packet = from_instrument(m, msg_data_packet);
        if (packet && m[5] == packets.receiver.seq) return nak(0) == 0 ? 0 : -1;
        if (!packet && !(rc == -4 && ack_or_nak(m))) return rc;
    }
}

// A receive that failed on a message which is no loss: an ACK or NAK left
// from before, or a repeat of the packet just taken (acknowledged again, as
// the instrument may have missed the first ACK).
bool passed_over(int16_t r) {
    const uint8_t* m = packets.receiver.buffer;
    if (r == -4 && ack_or_nak(m)) return true;
    if (r != -6 || m[5] != seq_before(packets.receiver.seq)) return false;
    acko();
    return true;
}

template <size_t N> void report(const char* prefix, const CodeText (&texts)[N], int16_t code) {
    if (code == -1) {
        pc::con_puts("\n\r\aOperator Abort!\n\r");
        cdelay(1500);
        return;
    }
    pc::con_puts(prefix);
    const char* text = nullptr;
    for (const CodeText& t : texts)
        if (t.code == code) text = t.text;
    if (text)
        pc::con_puts(text);
    else
        pc::con_printf("\aUnknown Error # %d ", code);
    pc::con_puts("\n\rPress Any Key ");
    wait_key();
    pc::con_puts("\n\r");
}

} // namespace

int16_t inst_msg(int16_t type, int16_t object_type, int16_t id, int32_t length, int32_t offset,
                 const uint8_t* data) {
    uint8_t header[inst_header];
    header[0] = inst_lead;
    header[1] = static_cast<uint8_t>(type);
    header[2] = static_cast<uint8_t>(object_type);
    header[3] = static_cast<uint8_t>(id);
    put_field(header + 4, length);
    put_field(header + 8, length == 0 ? 0 : offset);
    uint8_t* payload = header;
    int16_t n = payload_size(type);
    uint8_t* copy = nullptr;
    if (type == im_write_chunk) {
        int16_t len = static_cast<int16_t>(length & 0x7FFF);
        copy = static_cast<uint8_t*>(log_malloc(static_cast<uint16_t>(inst_header + len + 5)));
        if (!copy) return -107;
        std::memcpy(copy, header, inst_header);
        if (len > 0) std::memcpy(copy + inst_header, data + offset, static_cast<size_t>(len));
        payload = copy;
        n = static_cast<int16_t>(inst_header + len);
    }
    int16_t rc = 0;
    for (int t = 1; t <= tries; t++) {
        rc = send_bin_data(payload, n);
        if (rc != 0) break;
        rc = await_ack();
        if (rc == 0 || rc == -1) break;
        if (t < tries) send_bin_data(nullptr, pk_step_back); // the resend keeps its number
    }
    if (copy) log_free(copy);
    if (rc == 0 || rc == -1) return rc;
    return static_cast<int16_t>(rc - 100);
}

int16_t wait_inst_msg(int16_t type, int16_t object_type, int16_t id, uint8_t* buffer,
                      int16_t size) {
    if (size < inst_header) return -288;
    for (int t = 1; t <= tries; t++) {
        std::memset(buffer, 0, inst_header);
        int16_t r = get_bin_data(buffer, static_cast<int16_t>(size - 1));
        // an empty packet also gives -1: it is a reply (of no type), not the Esc
        bool received = r >= 0 || (r == -1 && !packets.receive_esc);
        if (!received) {
            if (r == -1) return -1;
            if (t == tries) return static_cast<int16_t>(r - 200);
            if (!passed_over(r)) nak(0);
            continue;
        }
        int16_t bad = 0;
        if (buffer[1] != type)
            bad = -221;
        else if (buffer[2] != object_type)
            bad = -222;
        else if (id != 0 && buffer[3] != id)
            bad = -223;
        if (bad != 0) {
            if (t == tries) return bad;
            nak(-1);
            continue;
        }
        int16_t a = acko();
        if (a == 0) return r;
        return a == -1 ? -1 : static_cast<int16_t>(a - 200);
    }
    return -220; // not reached: every try returns or goes on
}

void inst_report(int16_t code) {
    report("\n\rSend Inst Msg -", send_texts, code);
}

void wait_inst_report(int16_t code) {
    report("\n\rWait Ins Msg - ", receive_texts, code);
}
