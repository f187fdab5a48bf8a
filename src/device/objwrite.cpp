// Creating, writing and deleting instrument objects. Each runs in a transfer
// of its own and closes it before it calls the channel-assignment and panel
// routines, which open transfers of their own.
#include "device/objwrite.h"

#include <cstring>

#include "device/channels.h"
#include "device/inst_msg.h"
#include "device/objread.h"
#include "device/panel.h"
#include "device/xfer.h"
#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/words.h"

DeleteState delete_state;

void objwrite_reset() {
    delete_state = DeleteState{};
}

namespace {

constexpr int16_t pause_units = 1000;
constexpr int16_t sysex_id_at = 6; // the Master Table's byte holding the SysEx ID
constexpr int16_t entries_per_list = 100;

void pause() {
    cdelay(pause_units);
}

void refuse_with(const char* text) {
    pc::con_puts(text);
    pause();
}

void show_and_wait(const char* fmt, int16_t a, int16_t b) {
    pc::con_printf(fmt, a, b);
    wait_key();
}

// Closes the transfer after a send failure and hands its code back.
int16_t send_failed(int16_t rc) {
    inst_report(rc);
    xfer_close();
    return rc;
}

int16_t receive_failed(int16_t rc) {
    wait_inst_report(rc);
    xfer_close();
    return rc;
}

// The transfer of one operation; a failure other than Esc is shown with text and a key.
int16_t open_transfer(int16_t device_id, int16_t host_id, const char* text) {
    int16_t rc = xfer_setup(device_id, host_id, transfer_size);
    if (rc != 0 && rc != -1) {
        pc::con_puts(text);
        wait_key();
    }
    return rc;
}

// The texts of an operation's interactive form and of its type refusal.
struct ObjectForm {
    const char* title;
    const char* shown; // type and id as typed
    const char* out_of_range;
};

// The interactive form asks for type and id (a negative type); every form
// then refuses a type outside 65 to 95 and an id outside 1 to 255, which
// would not fit the message's byte or would name no program slot. 0 or -1.
int16_t name_object(const ObjectForm& form, const uint8_t* device_info, int16_t* type,
                    int16_t* id) {
    if (*type < 0) {
        pc::con_puts(form.title);
        if (ask_object(device_info, type, id) != 0) return -1;
        pc::con_printf(form.shown, *type, *id);
        pc::con_puts("\r\n\r\n");
    }
    if (*type < first_object_type || *type > last_object_type) {
        refuse_with(form.out_of_range);
        return -1;
    }
    if (!object_id_fits(*id)) {
        refuse_with("\a\r\nId out of range!\r\n");
        return -1;
    }
    return 0;
}

int16_t list_first_entry(int16_t id) {
    return static_cast<int16_t>((id - 1) * entries_per_list);
}

// A channel that plays from program list id: let the operator have the
// channels selected again. The texts name what was done to the list.
void reselect_if_list_used(int16_t device_id, int16_t host_id, int16_t id,
                           const uint8_t* device_info, const char* una_text, const char* doc_text,
                           bool remind) {
    int16_t out = 0;
    int16_t r =
        unassign(device_id, host_id, ua_list_in_use, list_first_entry(id), device_info, &out);
    if (r < 0) show_and_wait(una_text, r, id);
    if (r != 1) return;
    int16_t d = dochprg_up_down(device_id, device_info);
    if (d < 0) show_and_wait(doc_text, d, id);
    if (remind) refuse_with("Remember! Channel Assignments Changed\r\n\a");
}

// A program the instrument did not hold before: a channel may already select its id.
void new_program(int16_t device_id, int16_t host_id, int16_t id, const uint8_t* device_info) {
    if (program_slot(id) != 0) return;
    int16_t out = 0;
    int16_t r = unassign(device_id, host_id, ua_which_channel, id, device_info, &out);
    if (r < -1) show_and_wait("%d newty 80 id %d\r\n\aAny Key\r\n", r, id);
    if (r >= 0) {
        int16_t d = dochprg_up_down(device_id, device_info);
        if (d < 0) show_and_wait("%d docnew 80 id %d\r\n\aAny Key\r\n", d, id);
    }
    set_program_slot(id, 1);
}

void after_write(int16_t device_id, int16_t host_id, int16_t type, int16_t id,
                 const uint8_t* device_info) {
    if (is_master_table(type, id)) common('w', slot_master_cache, 0);
    if (type == type_plist) {
        reselect_if_list_used(device_id, host_id, id, device_info,
                              "%d unadel 94 id %d\r\n\aAny Key\r\n",
                              "%d docdel 94 id %d\r\n\aAny Key\r\n", false);
        common('w', slot_plist_cache, 0);
    }
    if (type == type_midi_plist) common('w', slot_plist_cache, 0);
    if (type == type_program) new_program(device_id, host_id, id, device_info);
}

// The exchange itself: create, the chunks and the completion.
int16_t write_object(int16_t device_id, int16_t host_id, const uint8_t* data, int16_t size,
                     int16_t type, int16_t id) {
    int16_t rc = open_transfer(device_id, host_id, " In put_obj - Any key\r\n");
    if (rc != 0) return rc;
    const uint32_t want = uint16_t(size);
    uint8_t reply[reply_buffer];
    rc = inst_msg(im_create_request, type, id, int32_t(want), 0, nullptr);
    if (rc != 0) return send_failed(rc);
    rc = wait_inst_msg(im_create_reply, type, id, reply, reply_buffer);
    if (rc < 0) return receive_failed(rc);
    uint32_t granted = get_be32(reply + 4);
    if (granted != want) {
        pc::con_printf("ERROR, ID NOT CREATED (size rtnd = %ld) \r\n", long(granted));
        pc::con_printf("LOW MEM in DEVICE?    (size reqd = %ld) \r\n", long(want));
        wait_key();
        xfer_close();
        return -2;
    }
    uint32_t offset = 0, left = want;
    for (;;) {
        uint32_t len = left < uint32_t(chunk_data) ? left : uint32_t(chunk_data);
        rc = inst_msg(im_write_chunk, type, id, int32_t(len), int32_t(offset), data);
        if (rc != 0) return send_failed(rc);
        if (len == 0) break;
        offset += len;
        left -= len;
    }
    rc = wait_inst_msg(im_write_done, type, id, reply, reply_buffer);
    if (rc < 0) return receive_failed(rc);
    xfer_close();
    return 0;
}

// Steps of put_ob between keeping data byte 1 and restoring it.
int16_t put_object(int16_t* device_id, int16_t host_id, uint8_t* data, int16_t size, int16_t type,
                   int16_t id, const uint8_t* device_info, bool interactive) {
    if (is_master_table(type, id) && size > sysex_id_at && data[sysex_id_at] != *device_id) {
        int16_t want = data[sysex_id_at];
        int16_t r = ch_sys_exc(want, device_id, device_info);
        if (r == sysex_change_declined) {
            refuse_with("No Action Taken\r\n\a");
            return put_declined;
        }
        // The instrument answers to the new ID even when the press back to
        // Play mode failed: keep talking to it under that ID.
        if (r == sysex_changed_back_failed) *device_id = want;
        if (r != want) {
            pc::con_printf("ch_sys_exc Abort, returned %d\r\n", r);
            pc::con_puts("Any key\r\n\a");
            wait_key();
            return -1;
        }
        *device_id = r;
    }
    int16_t rc = write_object(*device_id, host_id, data, size, type, id);
    if (rc != 0) return rc;
    after_write(*device_id, host_id, type, id, device_info);
    if (interactive) {
        pc::con_printf("\r\n\r\n\r\nTYPE %s[%2d],  ID %d  Created in Expander #%d !! ",
                       namof_ty(type), type, id, *device_id);
        pause();
    }
    return 0;
}

} // namespace

int16_t put_ob(int16_t* device_id, int16_t host_id, uint8_t* data, int16_t size, int16_t type,
               int16_t id, const uint8_t* device_info) {
    const bool interactive = type < 0;
    static const ObjectForm form = {"\r\nSAVE OBJECT DATA \r\n\r\n", "\r\nType = %d , Id = %d\r\n",
                                    "\a\r\nObj out of range!\r\n"};
    if (name_object(form, device_info, &type, &id) != 0) return -1;
    // Data byte 0 is the type letter; a buffer a failed read left holds 0 there.
    if (data[0] != type) {
        refuse_with("\a\r\nNOT ALLOWED, Buffer contains wrong type!\r\n");
        return -1;
    }
    const uint8_t kept_id = data[1];
    data[1] = static_cast<uint8_t>(id);
    int16_t rc = put_object(device_id, host_id, data, size, type, id, device_info, interactive);
    data[1] = kept_id;
    return rc;
}

namespace {

struct Standing {
    uint32_t size, zone;
};

// A request for type and id and its reply: what stands at them.
int16_t ask_standing(int16_t request, int16_t answer, int16_t type, int16_t id, Standing* s) {
    uint8_t reply[reply_buffer];
    int16_t rc = inst_msg(request, type, id, 0, 0, nullptr);
    if (rc != 0) return send_failed(rc);
    std::memset(reply, 0, inst_header);
    rc = wait_inst_msg(answer, type, id, reply, reply_buffer);
    if (rc < 0) return receive_failed(rc);
    s->size = get_be32(reply + 4);
    s->zone = get_be32(reply + 8);
    return 0;
}

// The end of a delete the instrument did not carry out; code -1 or -2 says why.
int16_t refused(int16_t type, int16_t id, int16_t code, bool interactive) {
    if (code == -1 || code == -2)
        pc::con_printf("\aObject  Type %d  ID %d  NOT DELETED \r\n", type, id);
    if (code == -2) {
        pc::con_puts("Set All Channels to progr 0 with Panel or\r\n");
        pc::con_puts("Set All X-progs in MT to 0 with Edit ..or\r\n");
        pc::con_puts("Do a `Soft Reset' on Device (See Manual).\r\n");
    }
    if (interactive || code == -2) {
        pc::con_puts("Any Key\r\n");
        wait_key();
    } else {
        pause();
    }
    return -1;
}

int16_t after_delete(int16_t device_id, int16_t host_id, int16_t type, int16_t id,
                     const uint8_t* device_info, bool interactive, const Standing& now) {
    if (type == type_program && now.size == 0) set_program_slot(id, 0);
    xfer_close();
    if (interactive) {
        pc::con_printf("\r\nTYPE %s[%2d],  ID %d  - DELETED from Expander #%d !!\r\n",
                       namof_ty(type), type, id, device_id);
        pause();
    }
    if (is_master_table(type, id)) common('w', slot_master_cache, 0);
    if (type == type_plist) {
        reselect_if_list_used(device_id, host_id, id, device_info,
                              "%d unadel 94 id %d\r\n\aAny Key\r\n",
                              "%d docdel 94 id %d\r\n\aAny Key\r\n", true);
        common('w', slot_plist_cache, 0);
    }
    if (type == type_midi_plist) common('w', slot_plist_cache, 0);
    return now.size != 0 ? delete_shadowed : 0;
}

// A program the instrument kept because a channel selects it: take it off
// the channels, delete it once more and put the channels back.
int16_t delete_selected_program(int16_t device_id, int16_t host_id, int16_t id,
                                const uint8_t* device_info, bool interactive) {
    if (delete_state.delete_retry_active) {
        delete_state.delete_retry_active = 0;
        return refused(type_program, id, -2, interactive);
    }
    int16_t out = 0;
    int16_t r = unassign(device_id, host_id, ua_take_off, id, device_info, &out);
    if (r == -1 || r == -2) return refused(type_program, id, r, interactive);
    if (r < 0) {
        pc::con_printf("\a\r\nUNassign Error %d, obj %d, id %d!\r\n", r, type_program, id);
        wait_key();
        return -99;
    }
    if (r == 0) {
        pc::con_puts("UNAssign rtned 0");
        wait_key();
        return -75;
    }
    delete_state.delete_retry_active = 1;
    int16_t again = del_ob(device_id, host_id, type_program, id, device_info);
    delete_state.delete_retry_active = 0;
    r = unassign(device_id, host_id, ua_take_off, static_cast<int16_t>(-id), device_info, &out);
    if (r < 0) {
        pc::con_printf("\a\r\nError %d REassign obj %d,  id %d!\r\n", r, type_program, id);
        wait_key();
        return -99;
    }
    return again == 0 || again == delete_shadowed ? again : -1;
}

} // namespace

int16_t del_ob(int16_t device_id, int16_t host_id, int16_t type, int16_t id,
               const uint8_t* device_info) {
    const bool interactive = type < 0;
    static const ObjectForm form = {"DELETE AN OBJECT\r\n\r\n", "\r\n Type = %d ,Id = %d\r\n",
                                    "\a\r\nObj. out of range!\r\n"};
    if (name_object(form, device_info, &type, &id) != 0) return -1;
    int16_t rc = open_transfer(device_id, host_id, " In del_obj -Any key\r\n");
    if (rc != 0) return rc;
    if (interactive)
        pc::con_printf("Waiting to delete type %d, id %d \r\n-Esc Key To Abort!\r\n", type, id);
    Standing before{}, now{};
    rc = ask_standing(im_dir_request, im_dir_entry, type, id, &before);
    if (rc != 0) return rc;
    if (before.size == 0) {
        show_and_wait("Type %d, id %d does not exist!\r\nAny key to ABORT!\a\r\n", type, id);
        xfer_close();
        return -1;
    }
    if (before.zone != uint32_t(ram_marker)) {
        show_and_wait("Can not delete ROM type %d, id %d !\r\nAny key to ABORT!\a\r\n", type, id);
        xfer_close();
        return -1;
    }
    rc = ask_standing(im_delete_request, im_delete_reply, type, id, &now);
    if (rc != 0) return rc;
    if (now.size != before.size || now.zone != before.zone)
        return after_delete(device_id, host_id, type, id, device_info, interactive, now);
    xfer_close();
    if (type != type_program) return refused(type, id, 0, interactive);
    return delete_selected_program(device_id, host_id, id, device_info, interactive);
}
