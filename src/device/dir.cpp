// Directory requests: the directory load of the enabled types in one
// transfer, the directory of one object type inside the caller's transfer
// (listed on the screen or collected into a chain), and the entry of one
// object in a transfer of its own.
#include "device/dir.h"

#include <algorithm>
#include <cstring>

#include "device/inst_msg.h"
#include "device/objread.h"
#include "device/packets.h"
#include "device/xfer.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/chain.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/words.h"

namespace {

constexpr int16_t pause_units = 1000;
constexpr int16_t first_list_line = 3;
constexpr int16_t lines_per_page = 23;
constexpr int dots_every = 5;

void list_header() {
    pc::con_puts("TYPE     ID-#   SIZE       ZONE       NAME \r\n\r\n");
}

// The entry as the reply gives it; the name bytes a short reply did not
// carry are cleared rather than left over from an earlier reply.
obj_dir read_entry(uint8_t* reply, int16_t last) {
    if (last < entry_bytes - 1) {
        int16_t from = last < 0 ? 0 : static_cast<int16_t>(last + 1);
        std::memset(reply + from, 0, static_cast<size_t>(entry_bytes - from));
    }
    obj_dir e{};
    e.type = reply[2];
    e.id = reply[3];
    e.size = static_cast<int32_t>(get_be32(reply + 4));
    e.zone = get_be32(reply + 8);
    entry_name(reply, e.type, e.id, e.name);
    e.term = 0;
    e.mark = e.zone == static_cast<uint32_t>(ram_marker) ? mark_ram : mark_other;
    e.data = nullptr;
    return e;
}

// Appends a copy of the entry as the tail's data and returns the new empty
// tail, or null after an allocation failure (reported).
chain_link* append_entry(const obj_dir& e, chain_link* tail) {
    void* copy = datasave(&e, static_cast<int16_t>(sizeof e));
    if (!copy) {
        pc::con_puts("MALLOC Error-(data save)-req_dr()\r\n");
        return nullptr;
    }
    tail->data = copy;
    chain_link* next = chain_extend(tail);
    if (!next) pc::con_puts("MALLOC Error-(next link)-req_dir()\r\n");
    return next;
}

// One line of the listing, after the page's key wait. False after Esc.
bool list_line(const obj_dir& e, int16_t* line) {
    if (*line == lines_per_page) {
        *line = first_list_line;
        pc::con_puts("Any key !\b\b\b\b\b\b\b\b\b\b");
        if (wait_key() == key_esc) {
            pc::con_puts("OPERATOR ABORT\r\n");
            return false;
        }
        list_header();
    }
    ++*line;
    pc::con_printf("%c%s[%2d]  %3d  %6ld %12ld ", e.mark, namof_ty(e.type), e.type, e.id,
                   static_cast<long>(e.size), static_cast<long>(e.zone));
    pc::con_printf("     %s\r\n", e.name);
    return true;
}

// The object-type rows end at the row of type 0, and never beyond the table.
constexpr int max_type_rows = param_rows - type_row;

chain_link* fill_directory(const void* source, int16_t max_len, char* buffer, chain_link* first) {
    const dir_request* req = static_cast<const dir_request*>(source);
    int16_t rc = xfer_setup(req->device_id, req->host_id, req->transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts("\r\n\a In inpchain any key");
            wait_key();
        }
        return nullptr;
    }
    pc::con_clrscr();
    chain_link* tail = first;
    uint8_t* reply = reinterpret_cast<uint8_t*>(buffer);
    for (int i = 0; i < max_type_rows && req->type_rows[i].min != 0; i++) {
        const param_rec& row = req->type_rows[i];
        if (row.value <= 0) continue;
        int16_t type = static_cast<int16_t>(row.min);
        if (row.value == 1) {
            pc::con_clrscr();
            pc::con_printf("Searching for type %s[%d] ", namof_ty(type), type);
            reply[0] = 'y';
        } else {
            reply[0] = 'n';
        }
        int16_t status = max_len;
        chain_link* next =
            req_dr(static_cast<int16_t>(-type), req->zone_filter, reply, &status, tail);
        if (status < 0 || next == nullptr) {
            xfer_close();
            return nullptr;
        }
        tail = next;
    }
    xfer_close();
    return tail;
}

} // namespace

chain_link* read_directory(const dir_request* req, int16_t max_len) {
    return chain_build(fill_directory, req, max_len);
}

chain_link* req_dr(int16_t type, int32_t filter, uint8_t* buffer, int16_t* status,
                   chain_link* tail) {
    const bool quiet = buffer[0] == 'n';
    const bool listing = type > 0;
    const int16_t asked = static_cast<int16_t>(listing ? type : -type);
    const int16_t size = *status;
    int16_t rc = inst_msg(im_dir_request, asked, 0, 0, 0, nullptr);
    if (rc != 0) {
        inst_report(rc);
        *status = -1;
        return tail;
    }
    int16_t line = first_list_line;
    if (listing) list_header();
    int passed = 0;
    for (;;) {
        int16_t last = wait_inst_msg(im_dir_entry, asked, 0, buffer, size);
        if (last < 0) {
            wait_inst_report(last);
            *status = -1;
            break;
        }
        obj_dir e = read_entry(buffer, last);
        if (e.type == type_program && e.id > 0) set_program_slot(e.id, 1);
        bool wanted =
            (!listing && e.zone == static_cast<uint32_t>(filter)) || filter == all_zones_filter;
        if (e.id > 0 && wanted && tail) {
            chain_link* next = append_entry(e, tail);
            if (!next) {
                *status = -1;
                break;
            }
            tail = next;
            *status = 0;
            if (!listing && !quiet) pc::con_putch('*');
        } else if (!listing && !quiet && ++passed % dots_every == 0) {
            pc::con_putch('.');
        }
        if (listing && !list_line(e, &line)) break;
        if (e.id == 0) break;
    }
    if (listing) {
        pc::con_puts("\r\n          DONE!         PRESS ANY KEY FOR MENU\r\n");
        wait_key();
    } else if (*status == -1) {
        pc::con_puts("Any Key\r\n");
        wait_key();
    }
    return tail;
}

int16_t dir_req(int16_t device_id, int16_t type, int16_t id, uint8_t* buffer, int16_t size) {
    if (!id_in_message(id)) {
        // No such object: an entry of size 0, without asking for another.
        std::memset(buffer, 0, static_cast<size_t>(std::max<int16_t>(size, 0)));
        if (size > 2) buffer[2] = static_cast<uint8_t>(type);
        return 0;
    }
    int16_t rc = xfer_setup(device_id, host_id_default, transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts("\a IN dir_req - any key");
            wait_key();
        }
        return -2;
    }
    int16_t result = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        rc = inst_msg(im_dir_request, type, id, 0, 0, nullptr);
        if (rc != 0) {
            inst_report(rc);
            result = -3;
            break;
        }
        rc = wait_inst_msg(im_dir_entry, type, 0, buffer, static_cast<int16_t>(size - 1));
        if (rc >= 0) break;
        if (attempt == 1) {
            send_bin_data(nullptr, pk_step_back); // the request goes again with its number
            continue;
        }
        wait_inst_report(rc);
        result = -4;
    }
    if (xfer_close() != 0) {
        pc::con_puts("\aError in Xfer close\r\n");
        wait_key();
        return -5;
    }
    return result;
}
