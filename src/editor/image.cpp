// The end of an object image, from the bytes held for it and its length word.
#include "editor/image.h"

#include "editor/lister.h"
#include "editor/lookup.h"
#include "objects/objstore.h"
#include "shell/words.h"

namespace {

constexpr int length_at = 2;
constexpr int16_t type_env = 84; // 'T'

int32_t length_word(const uint8_t* data) {
    return uint16_t(get_be16(data + length_at));
}

bool within(const uint8_t* p, const uint8_t* base, const uint8_t* end) {
    return base && p >= base && p < end;
}

// The image that data lies in: its start and its end.
struct Holder {
    const uint8_t* base;
    const uint8_t* end;
};

Holder holder_of(const uint8_t* data) {
    const ListerState& l = lister;
    if (within(data, l.image_base, l.image_end)) return {l.image_base, l.image_end};
    if (l.top_image) {
        const uint8_t* end = l.top_image + image_size(l.top_image, l.top_size);
        if (within(data, l.top_image, end)) return {l.top_image, end};
    }
    // The hold_buffer holds what its last read filled in.
    const uint8_t* hold = mem_obj_data(hold_buffer());
    int32_t held = hold_buffer()->dir.size;
    if (held > hold_buffer_size - mem_obj_head) held = hold_buffer_size - mem_obj_head;
    const uint8_t* hold_end = hold + image_size(hold, held);
    if (within(data, hold, hold_end)) return {hold, hold_end};
    for (int i = lookup_state.fetch_count - 1; i >= 0; i--) {
        const RefFetch& f = lookup_state.fetches[i];
        if (within(data, f.data, f.end)) return {f.data, f.end};
    }
    return {nullptr, nullptr};
}

bool has_length_word(const uint8_t* record) {
    return record[0] == type_env || record[0] == type_master_table;
}

// A program's records from the layer on, but the ENV record, carry no length
// word: bytes 2-3 are parameters. The longest is a layer with a name of 16.
constexpr int32_t plain_record_max = 32 + 18;
bool is_plain_record(const uint8_t* record) {
    return record[0] >= 81 && record[0] <= 87 && record[0] != type_env;
}

} // namespace

int32_t image_size(const uint8_t* data, int32_t held) {
    if (held < length_at + 2) return held < 0 ? 0 : held;
    int32_t len = length_word(data);
    return len < held ? len : held;
}

int32_t image_room(const uint8_t* data) {
    Holder h = holder_of(data);
    int16_t size = 0;
    if (!h.base && is_plain_record(data) && record_size(data, plain_record_max, &size)) return size;
    if (!h.base) return length_word(data);
    int32_t room = int32_t(h.end - data);
    if (data != h.base && has_length_word(data)) room = image_size(data, room);
    return room;
}
