// Reading one object from the instrument into a buffer of memory-object
// layout: its directory entry, then the read request and the data chunks,
// each acknowledged, all in a transfer of its own. Data byte 0 (the type
// letter, never 0 in a valid object) is cleared while a read is under way,
// so that a buffer a failed read has touched never passes for an object.
#include "device/objread.h"

#include <cstdint>
#include <cstring>

#include "device/inst_msg.h"
#include "device/xfer.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/hexdump.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/slots.h"
#include "shell/words.h"

namespace {

constexpr int16_t pause_units = 1000;
constexpr int16_t read_tries = 2;

// What one try of the chunk reading came to.
enum class ReadEnd { complete, refused, failed };

struct ObjectRead {
    mem_obj* buffer;
    int16_t bufsize;
    int16_t type, id;
    uint32_t size;
    bool copied; // a chunk has reached the buffer
    bool receive_failed;
};

void pause() {
    cdelay(pause_units);
}

void mark_invalid(uint8_t* data) {
    data[0] = 0;
    data[1] = 0;
}

// The bytes of the object that chunks have covered, each counted once, so
// that a chunk sent twice cannot stand in for one that never came. A buffer
// is never larger than a signed 16-bit size says.
class Coverage {
  public:
    void add(uint32_t offset, uint32_t len) {
        for (uint32_t i = offset; i < offset + len; ++i) {
            uint8_t bit = uint8_t(1u << (i % 8));
            if (seen_[i / 8] & bit) continue;
            seen_[i / 8] |= bit;
            ++covered_;
        }
    }
    uint32_t covered() const { return covered_; }

  private:
    uint8_t seen_[(INT16_MAX + 1) / 8] = {};
    uint32_t covered_ = 0;
};

// The chunks of one read request, until the empty one.
ReadEnd read_chunks(ObjectRead& r, uint8_t* reply, int16_t* code) {
    uint8_t* data = mem_obj_data(r.buffer);
    Coverage copied;
    for (;;) {
        int16_t last = wait_inst_msg(im_data_chunk, r.type, r.id, reply, reply_buffer);
        if (last < 0) {
            *code = last;
            return ReadEnd::failed;
        }
        uint32_t len = get_be32(reply + 4);
        uint32_t offset = get_be32(reply + 8);
        if (len == 0) {
            // Chunks missing: the bytes between them are an earlier object's.
            if (copied.covered() >= r.size) return ReadEnd::complete;
            pc::con_puts("ERROR READING OBJECT - LENGTH SHORTER THAN EXPECTED!!\r\n");
            return ReadEnd::refused;
        }
        if (uint64_t(offset) + len > r.size) {
            pc::con_puts("ERROR READING OBJECT - LENGTH LONGER THAN EXPECTED!!\r\n");
            return ReadEnd::refused;
        }
        if (uint64_t(offset) + len + mem_obj_head > uint64_t(r.bufsize)) {
            pc::con_puts("ERROR READING OBJECT - LENGTH LONGER THAN BUFFER!!\r\n");
            return ReadEnd::refused;
        }
        // A chunk that claims more than it carries is a damaged reply.
        if (int32_t(len) > last + 1 - inst_header) {
            pc::con_puts("ERROR READING OBJECT - CHUNK SHORTER THAN ITS LENGTH!!\r\n");
            return ReadEnd::refused;
        }
        std::memcpy(data + offset, reply + inst_header, len);
        copied.add(offset, len);
        r.copied = true;
    }
}

// Up to two tries of the whole read. 0 read (or refused: data byte 0 tells),
// -1 the read request was not sent.
int16_t read_object(ObjectRead& r, uint8_t* reply) {
    uint8_t* data = mem_obj_data(r.buffer);
    const uint8_t kept_type = data[0];
    for (int t = 1; t <= read_tries; ++t) {
        data[0] = 0;
        int16_t rc = inst_msg(im_read_request, r.type, r.id, int32_t(r.size), 0, nullptr);
        if (rc != 0) {
            inst_report(rc);
            if (r.copied) {
                pc::con_puts("\aMemory Object Invalid!!\r\n");
                mark_invalid(data);
            } else {
                data[0] = kept_type; // nothing of it was overwritten
                pc::con_puts("Memory Object OK!\r\n");
            }
            pause();
            return -1;
        }
        int16_t code = 0;
        ReadEnd end = read_chunks(r, reply, &code);
        if (end != ReadEnd::complete) data[0] = 0;
        if (end != ReadEnd::failed) return 0;
        r.receive_failed = true;
        if (t < read_tries && code != -1) {
            pc::con_puts(" \aReTry ");
            r.receive_failed = false;
            continue;
        }
        wait_inst_report(code);
        return 0;
    }
    return 0;
}

void fill_header(mem_obj* b, int16_t type, int16_t id, uint32_t size, uint32_t zone) {
    b->dir.type = type;
    b->dir.id = id;
    b->dir.size = int32_t(size);
    b->dir.zone = zone;
    b->dir.term = 0;
    b->dir.mark = mark_read;
    init_obj_buffer(b);
}

// An object the instrument does not have: the same words whether it said so
// or the id could not name one.
void not_found(int16_t type, int16_t id, uint8_t* data) {
    pc::con_clrscr();
    pc::con_printf("Error, Type %d.   ID %d  Not Found\r\n", type, id);
    data[0] = 0;
}

void show_object(const mem_obj* b) {
    const uint8_t* data = mem_obj_data(b);
    int32_t last = obj_len(&b->dir) - 1;
    pc::con_clrscr();
    pc::con_puts("Object Data Follows");
    hex_out(data, last);
    pc::con_printf("TYPE %s[%2d],   ID %3d   ", namof_ty(b->dir.type), b->dir.type, b->dir.id);
    pc::con_printf("Size %4ld   ", long(b->dir.size));
    pc::con_printf("Name %16s\r\n", b->dir.name);
    pc::con_puts("Any key for MENU\r\n");
    if (upper_key() != key_ctrl_p) {
        pause();
        return;
    }
    p_hex_out(data, last);
}

} // namespace

int16_t get_ob(int16_t device_id, int16_t host_id, mem_obj* buffer, int16_t bufsize, int16_t type,
               int16_t id, const uint8_t* device_info) {
    buffer->dir.data = mem_obj_data(buffer);
    uint8_t* data = buffer->dir.data;
    const bool interactive = type < 0;
    if (interactive) {
        pc::con_puts("\r\nLOAD OBJECT DATA \r\n\r\n");
        if (ask_object(device_info, &type, &id) != 0) return 0;
        pc::con_puts("\r\n");
        if (type < first_object_type || type > last_object_type) {
            pc::con_puts("\r\n\aObj out of range!\r\n");
            pause();
            return 0;
        }
        // Ids reach a one-byte field and the program slots.
        if (!object_id_fits(id)) {
            pc::con_puts("\r\n\aId out of range!\r\n");
            pause();
            return 0;
        }
    }
    if (!id_in_message(id)) {
        // Asking would fetch the object of the id's low byte instead.
        not_found(type, id, data);
        mark_invalid(data);
        pc::con_puts("\aMemory Object Invalid!!\r\n");
        return -2;
    }
    int16_t rc = xfer_setup(device_id, host_id, transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts("\a In get_obj - Mem.OK\r\n");
            pause();
        }
        return rc;
    }
    if (interactive)
        pc::con_printf("Waiting to read type %d, id %d -- Esc Key To Abort!\r\n", type, id);
    uint8_t reply[reply_buffer];
    rc = inst_msg(im_dir_request, type, id, 0, 0, nullptr);
    if (rc != 0) {
        inst_report(rc);
        pc::con_puts("Object OK! \r\n");
        pause();
        xfer_close();
        return -1;
    }
    ObjectRead r{buffer, bufsize, type, id, 0, false, false};
    bool found = false;
    uint32_t zone = 0;
    // The entry's name joins the buffer only with its object, so that a read
    // that fails early leaves the held object under its own name.
    char name[sizeof buffer->dir.name] = {};
    int16_t last = wait_inst_msg(im_dir_entry, type, id, reply, reply_buffer);
    if (last < 0) {
        wait_inst_report(last);
        r.receive_failed = true;
        data[0] = 0;
    } else {
        r.size = get_be32(reply + 4);
        zone = get_be32(reply + 8);
        if (r.size == 0 || id == 0 || reply[3] == 0) {
            not_found(type, id, data);
        } else if (r.size < uint32_t(obj_data_head)) {
            // Without its type, id and length word it is no object.
            pc::con_puts("ERROR READING OBJECT - LENGTH SHORTER THAN A HEADER!!\r\n");
            data[0] = 0;
        } else {
            found = true;
            entry_name(reply, type, id, name);
            if (read_object(r, reply) != 0) {
                xfer_close();
                return -1;
            }
        }
    }
    xfer_close();
    int16_t result;
    if (data[0] == 0 || r.receive_failed) {
        result = -2;
        mark_invalid(data);
        pc::con_puts("\aMemory Object Invalid!!\r\n");
    } else {
        result = int16_t(r.size);
        memcpy(buffer->dir.name, name, sizeof name);
        fill_header(buffer, type, id, r.size, zone);
    }
    if (!interactive) return result;
    if (result > 0) {
        show_object(buffer);
    } else if (found && !r.receive_failed) {
        // A read refused part-way: its reasons stay readable, and the header
        // in the buffer is not this object's, so no dump is shown.
        pc::con_puts("Any key for MENU\r\n");
        wait_key();
    } else {
        pause();
    }
    return result;
}
