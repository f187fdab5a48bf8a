// Object messages: one request sent in a data packet and acknowledged (with
// resends), one reply received and acknowledged (with NAKs), and the texts of
// their failure codes.
#pragma once
#include <cstdint>

// The header's length (at 4) and offset (at 8) are big-endian 32-bit numbers.
constexpr uint8_t inst_lead = 0x64;
constexpr int16_t inst_header = 12;   // lead, type, object type, id, length, offset
constexpr int16_t reply_buffer = 128; // the callers' reply buffers
constexpr int16_t chunk_data = 116;   // the most one chunk carries in such a buffer

// inst_msg_type
constexpr int16_t im_dir_request = 0;
constexpr int16_t im_dir_entry = 1;
constexpr int16_t im_read_request = 2;
constexpr int16_t im_data_chunk = 3;
constexpr int16_t im_create_request = 4;
constexpr int16_t im_create_reply = 5;
constexpr int16_t im_write_chunk = 6;
constexpr int16_t im_write_done = 7;
constexpr int16_t im_delete_request = 8;
constexpr int16_t im_delete_reply = 9;

// 0 sent and acknowledged, -1 Esc, -107 no memory, else the packet code less 100.
int16_t inst_msg(int16_t type, int16_t object_type, int16_t id, int32_t length, int32_t offset,
                 const uint8_t* data);
// The index of the last payload byte, -1 Esc, -288 buffer below 12 bytes,
// -221/-222/-223 wrong type/object type/id, else the receive code less 200.
int16_t wait_inst_msg(int16_t type, int16_t object_type, int16_t id, uint8_t* buffer, int16_t size);
void inst_report(int16_t code);
void wait_inst_report(int16_t code);
