// Data packets inside a transfer: the payload as 7-bit groups with a 16-bit
// rotating checksum and a 7-bit sequence number per direction, answered by
// ACK or NAK. One sender and one receiver, sharing the transfer's buffer.
#pragma once
#include <cstdint>

constexpr uint8_t msg_data_packet = 0x7C;
constexpr uint8_t msg_ack = 0x7E;
constexpr uint8_t msg_nak = 0x7F;
constexpr int16_t seq_modulo = 128;

// Modes of send_bin_data and get_bin_data (a count of 0 or more sends or receives).
constexpr int16_t pk_close = -1;
constexpr int16_t pk_query = -2;
constexpr int16_t pk_open = -3;
constexpr int16_t pk_step_back = -4;

struct packet_ids {
    int16_t device_id;
    int16_t host_id;
    int16_t seq;
};

struct PacketSide {
    int16_t open;
    int16_t device_id;
    int16_t host_id;
    int16_t length; // L, the buffer's nominal length
    int16_t seq;    // sender: number of the next packet; receiver: number expected
    uint8_t* buffer;
};

constexpr int16_t ack_limit = 19; // the ACK waiter's buffer: 20 bytes

struct PacketsState {
    PacketSide sender;
    PacketSide receiver;
    int16_t receive_esc;           // the last receive ended with the operator's Esc
    uint8_t answer[ack_limit + 1]; // what the last ACK wait received
};
extern PacketsState packets;
void packets_reset(); // both sides closed (tests)

// Coded length of n payload bytes.
int16_t coded_count(int16_t n);

// p is the xfer_buffer (open), a packet_ids record (query), or the payload.
int16_t send_bin_data(void* p, int16_t n);
int16_t get_bin_data(void* buf, int16_t n);

int16_t acko();
int16_t d_acko(int16_t device_id, int16_t host_id, int16_t seq);
int16_t nak(int16_t mode);
int16_t d_nak(int16_t device_id, int16_t host_id, int16_t seq);
int16_t wait_ack();
int16_t wait_d_ack(int16_t device_id, int16_t host_id, int16_t seq);
