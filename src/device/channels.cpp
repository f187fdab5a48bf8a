// The channel assignments: which program each of the 16 MIDI channels plays
// through the Master Table (a program id per channel below engine 5, an entry
// number into the program lists from 5 on), with cached copies of the Master
// Table and of the program-list directory. Every read and write runs in a
// transfer of its own, so none of these is called inside another transfer.
#include "device/channels.h"

#include <cstring>

#include "device/dir.h"
#include "device/inst_msg.h"
#include "device/objread.h"
#include "device/objwrite.h"
#include "device/panel.h"
#include "device/xfer.h"
#include "pc/console.h"
#include "shell/alloc_log.h"
#include "shell/keys.h"
#include "shell/slots.h"
#include "shell/words.h"

ChannelsState channels;

void channels_reset() {
    channels = ChannelsState{};
}

namespace {

constexpr int16_t entries_per_list = 100;
constexpr int16_t rx_map_at = 17;         // RxPMap, the type 71 list in use
constexpr int16_t channel_ids_at = 32;    // below engine 5: a program id per channel
constexpr int16_t channel_words_at = 160; // from engine 5: an entry number per channel
constexpr int16_t list_last_at = 6;       // program list: index of the last entry
constexpr int16_t list_first_at = 8;      // program list: offset of the first entry, less 8
constexpr int16_t list_reply_size = reply_buffer + 1;

bool entry_numbers(const uint8_t* device_info) {
    return device_info[4] >= 5;
}

mem_obj* master_read_buffer() {
    auto* b = reinterpret_cast<mem_obj*>(channels.master_buffer);
    init_obj_buffer(b);
    return b;
}

mem_obj* plist_read_buffer() {
    auto* b = reinterpret_cast<mem_obj*>(channels.plist_buffer);
    b->dir.data = mem_obj_data(b);
    return b;
}

// ---- the program-list directory and the list held last ----

void drop_plist_directory() {
    if (channels.plist_dir_cache) dechain(channels.plist_dir_cache);
    channels.plist_dir_cache = nullptr;
    channels.plist_id = 0;
}

// Collects the directory entries of every program list of the type. 0, or
// the failure code with the cache left empty.
int16_t read_plist_directory(int16_t type, int16_t device_id, int16_t host_id) {
    drop_plist_directory();
    auto* reply = static_cast<uint8_t*>(log_malloc(list_reply_size));
    if (!reply) {
        pc::con_puts("\r\n\aMALLOC Error, out of memory (input buffer)\r\n");
        return -10;
    }
    chain_link* root = chainalloc();
    if (!root) {
        pc::con_puts("\r\n\aMALLOC Error, out of memory (first link)\r\n");
        log_free(reply);
        return -11;
    }
    root->data = root->next = root->previous = nullptr;
    int16_t rc = xfer_setup(device_id, host_id, transfer_size);
    if (rc != 0) {
        if (rc != -1) {
            pc::con_puts("\r\n\a In searchpl - Any key");
            wait_key();
        }
        log_free(root);
        log_free(reply);
        return -12;
    }
    reply[0] = 'n'; // no progress marks
    int16_t status = reply_buffer;
    req_dr(static_cast<int16_t>(-type), all_zones_filter, reply, &status, root);
    xfer_close();
    log_free(reply);
    if (status < 0) {
        dechain(root);
        return -13;
    }
    channels.plist_dir_cache = root;
    channels.plist_dir_type = type;
    common('w', slot_plist_cache, 1);
    return 0;
}

bool plist_listed(int16_t list) {
    bool found = false;
    get_one_datapl(nullptr, 0);
    for (auto* e = static_cast<obj_dir*>(get_one_datapl(channels.plist_dir_cache, 0)); e;
         e = static_cast<obj_dir*>(get_one_datapl(channels.plist_dir_cache, 1))) {
        if (e->id == list) {
            found = true;
            break;
        }
    }
    get_one_datapl(nullptr, 0);
    return found;
}

// The program list held is the one asked for: its id, and the type letter and
// id of its data (a list of the other type may carry the same id).
bool plist_held(int16_t type, int16_t list) {
    const uint8_t* d = mem_obj_data(plist_read_buffer());
    return channels.plist_id == list && d[0] == type && d[1] == list;
}

int16_t fetch_plist(int16_t type, int16_t list, int16_t device_id, int16_t host_id,
                    const uint8_t* device_info) {
    if (plist_held(type, list)) return 0;
    channels.plist_id = 0;
    int16_t r =
        get_ob(device_id, host_id, plist_read_buffer(), plist_read_size, type, list, device_info);
    if (r <= 0) {
        pc::con_printf("Searchpl Get Obj Error\r\ntype %d,  pl_id %d  - ", type, list);
        pc::con_puts("Any key!\r\n");
        return -21;
    }
    channels.plist_id = list;
    return 0;
}

// Where the entries of the list held lie: entries 0 to last at first, within
// the object as it was read (a damaged list never reads beyond it).
struct ListEntries {
    const uint8_t* e;
    int32_t last;
};

ListEntries plist_entries() {
    mem_obj* b = plist_read_buffer();
    const uint8_t* d = mem_obj_data(b);
    int32_t size = obj_len(&b->dir);
    if (size < list_first_at + 2) return {d, -1};
    int32_t first = uint16_t(get_be16(d + list_first_at)) + 8;
    int32_t last = uint16_t(get_be16(d + list_last_at));
    if (first + last >= size) last = size - 1 - first;
    return {d + first, last};
}

// The alternative entry: the first empty one but i, else the first holding another program.
int16_t alternative(const ListEntries& l, int32_t i, uint8_t p) {
    for (int32_t j = 0; j <= l.last; j++)
        if (j != i && l.e[j] == 0) return static_cast<int16_t>(j);
    for (int32_t j = 0; j <= l.last; j++)
        if (l.e[j] != p) return static_cast<int16_t>(j);
    return -1;
}

// ---- the Master Table ----

uint8_t* master_data() {
    return mem_obj_data(mem_obj_of(channels.master_cache));
}

int16_t master_size() {
    return static_cast<int16_t>(obj_len(&mem_obj_of(channels.master_cache)->dir));
}

// The bytes a Master Table must hold for the fields read here.
int16_t master_needed(const uint8_t* device_info) {
    return entry_numbers(device_info) ? channel_words_at + 2 * channel_count
                                      : channel_ids_at + channel_count;
}

int16_t read_master(int16_t device_id, int16_t host_id, const uint8_t* device_info) {
    if (common('r', slot_master_cache, 0) != 0) return 0;
    mem_obj* b = master_read_buffer();
    int16_t r = get_ob(device_id, host_id, b, master_read_size, type_master_table, master_table_id,
                       device_info);
    if (r > 0 && r < master_needed(device_info)) {
        pc::con_printf("\aMaster Table of %d bytes, too short!\r\n", r);
        r = 0;
    }
    if (r <= 0) {
        pc::con_printf("Unassign Get Obj Stopped\r\ntype %d,  id %d  - ", type_master_table,
                       master_table_id);
        pc::con_puts("Any key!\r\n");
        wait_key();
        return -4;
    }
    if (channels.master_cache) dechain_oms(channels.master_cache);
    int16_t err = 0;
    channels.master_cache = add_mem_obj(nullptr, b, 0, &err);
    if (err != 0 || !channels.master_cache) {
        channels.master_cache = nullptr;
        return -5;
    }
    common('w', slot_master_cache, 1);
    return 0;
}

int16_t channel_entry(const uint8_t* mt, int16_t c, bool words) {
    if (words) return get_be16(mt + channel_words_at + 2 * (c - 1));
    return mt[channel_ids_at + c - 1];
}

void set_channel_entry(uint8_t* mt, int16_t c, bool words, int16_t v) {
    if (words)
        put_be16(mt + channel_words_at + 2 * (c - 1), v);
    else
        mt[channel_ids_at + c - 1] = static_cast<uint8_t>(v);
}

// The cached table written back; slot 0 goes when the instrument did not take it.
int16_t write_master(int16_t device_id, int16_t host_id, const uint8_t* device_info) {
    int16_t id = device_id;
    int16_t r = put_ob(&id, host_id, master_data(), master_size(), type_master_table,
                       master_table_id, device_info);
    if (r != 0) common('w', slot_master_cache, 0);
    return r;
}

int16_t reassign(int16_t device_id, int16_t host_id, const uint8_t* device_info) {
    bool words = entry_numbers(device_info);
    for (int16_t c = 1; c <= channel_count; c++)
        set_channel_entry(master_data(), c, words, channels.channel_save[c - 1]);
    int16_t r = write_master(device_id, host_id, device_info);
    if (r == 0) return 0;
    pc::con_printf("REassign put ob 66 error # %d \r\n\aAny Key", r);
    wait_key();
    return -7;
}

// Mode 1's question for one channel: true when the operator lets it go.
bool channel_may_go(int16_t prog, int16_t c) {
    pc::con_clrscr();
    pc::con_printf("Program ID %03d is assigned to Channel %02d\r\n", prog, c);
    pc::con_puts("\aOK to delete this Program ID ? [Y/N] ");
    int k = upper_key();
    pc::con_puts("\r\n");
    return k != 'N' && k != key_esc;
}

// The scan of modes 1 and -2 over the 16 channels.
int16_t scan_channels(int16_t device_id, int16_t host_id, int16_t mode, int16_t prog,
                      const uint8_t* device_info, int16_t* out) {
    const bool words = entry_numbers(device_info);
    int16_t counted = 0;
    for (int16_t c = 1; c <= channel_count; c++) {
        int16_t v = channel_entry(master_data(), c, words);
        channels.channel_save[c - 1] = v;
        int16_t program = v, alt = 0;
        if (words) {
            int16_t host = mode == ua_which_channel ? static_cast<int16_t>(-host_id) : host_id;
            program = searchpl(plist_kind_lists, v, &alt, device_id, host, device_info, c == 1);
            if (program < -1) {
                pc::con_puts("\r\nError from searchPL\r\n");
                wait_key();
                if (counted) common('w', slot_master_cache, 0);
                return program;
            }
        }
        if (program != prog) continue;
        if (mode == ua_which_channel) {
            *out = c;
            return v;
        }
        if (!channel_may_go(prog, c)) {
            if (counted) common('w', slot_master_cache, 0);
            return -1;
        }
        counted++;
        set_channel_entry(master_data(), c, words, words ? alt : 0);
    }
    if (mode == ua_which_channel) return -1;
    if (counted == 0) return -2;
    int16_t r = write_master(device_id, host_id, device_info);
    if (r == 0) return 1;
    pc::con_printf("UNassign put ob 66 error # %d \r\n\aAny Key", r);
    wait_key();
    pc::con_puts("\r\n");
    return -6;
}

// Mode -1: a channel plays from the 100 entries that begin at first.
int16_t list_in_use(int16_t first, const uint8_t* device_info) {
    if (!entry_numbers(device_info)) return 0;
    for (int16_t c = 1; c <= channel_count; c++) {
        int16_t v = channel_entry(master_data(), c, true);
        if (first <= v && v <= first + entries_per_list - 1) return 1;
    }
    return 0;
}

} // namespace

// The shared cursor's rules over a cursor of its own: the walk over the
// program lists never disturbs a walk of the shared cursor.
void* get_one_datapl(chain_link* root, int16_t step) {
    ChainCursor shared = chain_cursor;
    chain_cursor = channels.plist_cursor;
    void* data = get_one_data(root, step);
    channels.plist_cursor = chain_cursor;
    chain_cursor = shared;
    return data;
}

int16_t searchpl(int16_t kind, int16_t n, int16_t* alt, int16_t device_id, int16_t host_id,
                 const uint8_t* device_info, bool drop_list) {
    const bool look_up_only = host_id < 0;
    if (look_up_only) host_id = static_cast<int16_t>(-host_id);
    *alt = 0;
    if (drop_list) channels.plist_id = 0;
    const int16_t type = kind == plist_kind_lists ? type_plist : type_midi_plist;
    // A directory of the other type is no directory of this one.
    if (common('r', slot_plist_cache, 0) == 0 || channels.plist_dir_type != type ||
        !channels.plist_dir_cache) {
        int16_t rc = read_plist_directory(type, device_id, host_id);
        if (rc != 0) return rc;
    }
    const bool lists = type == type_plist;
    const int32_t list = lists ? (int32_t(n) + entries_per_list) / entries_per_list : kind;
    if (list < first_object_id || list > last_object_id) return -1;
    const auto l16 = static_cast<int16_t>(list);
    if (!plist_listed(l16)) return -1;
    int16_t rc = fetch_plist(type, l16, device_id, host_id, device_info);
    if (rc != 0) return rc;
    ListEntries l = plist_entries();
    int32_t i = lists ? int32_t(n) - (list - 1) * entries_per_list : int32_t(n) - 1;
    if (i < 0 || i > l.last) {
        pc::con_puts("program number too big\a\r\n");
        return -31;
    }
    uint8_t p = l.e[i];
    if (look_up_only) return p;
    int16_t j = alternative(l, i, p);
    if (j < 0) {
        pc::con_printf("Error-All id #s same in Plist %d\a\r\n", l16);
        return -40;
    }
    *alt = static_cast<int16_t>((list - 1) * entries_per_list + j);
    return p;
}

int16_t unassign(int16_t device_id, int16_t host_id, int16_t mode, int16_t prog,
                 const uint8_t* device_info, int16_t* out) {
    const bool put_back = prog < 0;
    if (put_back) prog = static_cast<int16_t>(-prog);
    if (mode != ua_take_off && mode != ua_list_in_use && mode != ua_which_channel &&
        mode != ua_rx_map)
        return -3;
    if (int16_t rc = read_master(device_id, host_id, device_info); rc != 0) return rc;
    if (mode == ua_rx_map) return master_data()[rx_map_at];
    if (mode == ua_take_off && put_back) return reassign(device_id, host_id, device_info);
    if (mode == ua_list_in_use) return list_in_use(prog, device_info);
    return scan_channels(device_id, host_id, mode, prog, device_info, out);
}

int16_t dochprg_up_down(int16_t device_id, const uint8_t* device_info) {
    pc::con_clrscr();
    pc::con_puts(" ---Expander/Keyboard Requires `Soft Reset'---");
    pc::con_puts("\r\n[A] = AUTOmatically Reassign 16 Channels\r\n");
    pc::con_puts("\a[M] = MANUAL `Soft Reset'(Ormeland Front Panel)\r\n");
    pc::con_puts("OPTION [A/M] ? ");
    if (upper_key() == 'M') {
        pc::con_puts("\r\n");
        pc::con_clrscr();
        pc::con_puts("\r\nDO SOFT RESET Then...\r\nAny Key\r\n");
        wait_key();
        return 1;
    }
    pc::con_puts("\r\n");
    char display[display_size] = {};
    int16_t channel = 0, program = 0;
    display_play(device_id, &channel, &program, display, device_info);
    pc::con_puts("Wait - Updating 16 Channels");
    int16_t id = device_id;
    for (int16_t c = 1; c <= channel_count; c++) {
        push_button(&id, -btn_f, display);
        push_button(&id, -btn_u, display);
        push_button(&id, -btn_d, display);
        pc::con_putch('.');
    }
    pc::con_puts("\r\n");
    return 0;
}
