// The simulated instrument: the instrument's side of the System Exclusive
// dialogue, plugged into the PC's MIDI wire as its far end. It answers the
// Identity Request, the sync handshake, data packets (ACK or NAK, then the
// object message's reply), the display request and the front-panel buttons.
// It keeps a log of what it received and has fault knobs for tests.
//
// Packets in each direction are numbered 0 to 127. The instrument sends one
// packet at a time and the next only when the host has acknowledged it; a NAK
// for the packet outstanding sends it again. The host tells which number it
// expects with every ACK (the number before it) and NAK (the number itself),
// and the instrument follows: a NAK for the packet after the one outstanding
// means that the host has it (its ACK was lost), a NAK for an earlier packet
// of the same reply steps back to it. A new request from the host also counts
// as the acknowledgement of the last packet of the reply before it.
#pragma once
#include "pc/wire.h"
#include "sim/panel.h"
#include "sim/store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

struct Settings {
    uint8_t device_id;      // the instrument's own SysEx ID
    uint8_t family[2];      // family code, first byte 64h for this family
    uint8_t member[2];      // family member
    uint8_t engine[2];      // engine version, major and minor
    uint8_t setup[2];       // setup version, major and minor
    uint64_t turnaround_us; // from the end of a message to the start of the answer
    // Two readings of the dialogue where instruments differ: whether a packet
    // resent after a lost ACK is carried out again or only acknowledged, and
    // whether a number refused twice in a row is then taken or refused again.
    bool resend_acts_again;
    bool takes_twice_refused;
};

// The first reading (acts again, takes a twice-refused number), or the second
// when TAVRO_SIM_READING is "second", so that host tests run against either.
Settings default_settings();
void use_reading(Settings& s, bool second);

enum class MsgKind {
    identity_request,
    sync,
    packet,         // a data packet, intact
    damaged_packet, // a data packet that failed a check
    ack,
    nak,
    button, // a front-panel button
    display_request,
    other // a message the instrument does not know or not for it
};

struct LoggedMessage {
    uint64_t us; // arrival of its F7
    MsgKind kind;
    std::vector<uint8_t> bytes;   // F0 to F7 as received
    std::vector<uint8_t> payload; // the decoded payload of an intact packet
};

struct SentMessage {
    uint64_t earliest_us;
    std::vector<uint8_t> bytes;
};

// Each counter applies to that many of the next messages of its kind.
struct Faults {
    int drop_packets;    // data packets the instrument sends are not sent
    int corrupt_packets; // a coded byte is changed (the checksum shows it)
    int delay_packets;   // sent delay_us later
    int drop_acks;       // the same for the instrument's ACKs and NAKs
    int corrupt_acks;    // (the sequence number is changed)
    int delay_acks;
    uint64_t delay_us;
    int nak_packets;            // intact host packets answered by a NAK, not taken
    int wrong_type;             // replies with another message type
    int wrong_object_type;      // replies for another object type
    int wrong_id;               // replies for another id
    std::vector<uint8_t> stray; // bytes sent in front of the next answer
    int repeat_packets;         // data packets sent twice, the copy repeat_delay_us later
    uint64_t repeat_delay_us;
    int late_packets; // held back late_us, then sent in front of the next answer due
    uint64_t late_us;
};

// The sender's side: the reply to the last request, packet by packet.
struct ReplyStream {
    std::vector<std::vector<uint8_t>> payloads;
    uint8_t base; // number of the first packet
    size_t acked; // packets the host has
};

class Instrument : public pc::MidiPeer {
  public:
    explicit Instrument(const Settings& s = default_settings());
    void on_byte(uint8_t byte, uint64_t us) override;
    void reset(const Settings& s = default_settings());

    using SendFn = void (*)(const uint8_t* data, size_t n, uint64_t earliest_us);
    SendFn send = nullptr; // where answers go (the wire, or a test's capture)

    // Puts bytes on the wire at once (stray input for the host).
    void send_now(const std::vector<uint8_t>& bytes, uint64_t us);

    Settings settings;
    Store store;
    Panel panel;
    Faults faults;
    std::vector<LoggedMessage> log;
    std::vector<SentMessage> sent;
    // Called for each message received, after it is logged and before it is
    // answered: a test's way to arm a fault at a given point of a dialogue.
    std::function<void(Instrument&, const LoggedMessage&)> on_message;

    // Dialogue state.
    uint8_t host_id;   // from the last sync message
    uint8_t rx_expect; // number of the next host packet
    int rx_refused;    // number of the last packet refused as out of turn, -1 none
    ReplyStream stream;

    size_t count(MsgKind kind) const;

  private:
    std::vector<uint8_t> rx;       // the message being collected
    std::vector<SentMessage> held; // late packets, each with the time it is due
    bool collecting;
    bool overlong;

    void message(uint64_t us);
    void identity_request(uint64_t us);
    void sync_message(uint64_t us);
    void data_packet(uint64_t us);
    void host_ack(bool nak, uint8_t seq, uint64_t us);
    void panel_message(uint64_t us);
    void object_message(const std::vector<uint8_t>& req, bool resent, uint64_t us);
    void reply(std::vector<std::vector<uint8_t>> payloads, bool resent, uint64_t us);
    void send_stream_packet(uint64_t us);
    void send_ack(bool nak, uint8_t seq, uint64_t us);
    void emit(std::vector<uint8_t> bytes, uint64_t earliest_us);
    void log_message(MsgKind kind, uint64_t us, std::vector<uint8_t> payload = {});
};

// Plugs the instrument into the PC's MIDI wire (answers go to the wire).
void attach_to_wire(Instrument& inst);

} // namespace sim
