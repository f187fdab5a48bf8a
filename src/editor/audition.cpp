// The audition: a program change, a note or a chord on the play channel, held
// for the note length or while Left Shift is down, with controller, aftertouch
// or pitch-bend messages while Ctrl, Alt or Right Shift are held.
#include "editor/audition.h"

#include "device/channels.h"
#include "device/list_context.h"
#include "device/objread.h"
#include "midi/exchange.h"
#include "midi/midi_port.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/process.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/parscreen.h"
#include "shell/slots.h"
#include "shell/window.h"

AuditionState audition;

void audition_reset() {
    audition = AuditionState{};
}

namespace {

constexpr int16_t put_tries = 100;
constexpr int16_t put_pause_units = 1;
constexpr int16_t pause_units = 1000;
constexpr int32_t ticks_per_1000 = 182; // BIOS ticks in ten seconds, for hundredths
constexpr int16_t first_setup_with_lists = 5;
constexpr int16_t entries_per_list = 100;
constexpr int16_t last_list_entry = 999; // type 94 lists: entry numbers 0 to 999
constexpr int16_t last_midi_entry = 128; // the type 71 list: 1 to 128
constexpr uint8_t placeholder_type = 0xFF;

constexpr uint8_t note_off = 0x80, note_on = 0x90, controller = 0xB0, program_change = 0xC0,
                  aftertouch = 0xD0, pitch_bend = 0xE0;

// ---- pop-ups ----

// A pop-up at the caller's level; the level is one higher while it is open.
void popup_on(int16_t* level, const param_rec* table, int16_t left, int16_t top, int16_t right,
              int16_t bottom) {
    win_on(*level, left, top, right, bottom, static_cast<int16_t>(table[par_popup_back].value),
           static_cast<int16_t>(table[par_popup_text].value));
    ++*level;
}

void popup_off(int16_t* level) {
    --*level;
    win_off(*level);
}

void load_play_table(int16_t* level, const param_rec* table) {
    if (audition.play_loaded) return;
    popup_on(level, table, 20, 14, 80, 24);
    pc::con_puts("Wait,  Loading Play Parameters (tavrop.par)\n\r");
    get_parm(play_file, play_end_row, play_table);
    audition.play_loaded = 1;
    popup_off(level);
}

// ---- the messages ----

int32_t play(int16_t row) {
    return play_table[row].value;
}

// The play table is not checked against its limits when it is read, so a
// value from the file is kept within the data range here.
uint8_t data_byte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v);
}

// The channel's status nibble: a channel outside 1 to 16 never changes the
// kind of message.
uint8_t status(uint8_t kind) {
    return static_cast<uint8_t>(kind | ((play(play_channel) - 1) & 0x0F));
}

// A byte the interface keeps refusing is dropped after its tries.
void send_byte(uint8_t b) {
    for (int16_t t = 0; t < put_tries; ++t) {
        if (midi_put(b)) return;
        cdelay(put_pause_units);
    }
}

struct Message {
    uint8_t b[4];
    int16_t n;
};

void send(const Message& m) {
    for (int16_t i = 0; i < m.n; ++i)
        send_byte(m.b[i]);
}

// Below setup version 5 the program number counts from 1; from 5 on the bank
// of hundreds goes first, then the number within it.
Message program_message(const uint8_t* device_info) {
    int32_t p = play(play_program);
    if (device_info[6] < first_setup_with_lists)
        return {{status(program_change), data_byte(p - 1)}, 2};
    return {{status(program_change), data_byte(100 + p / 100), status(program_change),
             data_byte(p % 100)},
            4};
}

// One of the three held modifiers with its two messages.
struct Hold {
    uint8_t bit;
    Message down;
    Message up;
    bool is_down;
};

enum { hold_ctrl, hold_alt, hold_rshift, hold_count };

Message controller_message(int16_t number_row, int16_t value_row) {
    return {{status(controller), data_byte(play(number_row)), data_byte(play(value_row))}, 3};
}

Message rshift_message(int16_t value_row) {
    int32_t v = play(value_row);
    if (play(play_rshift_mode) == 0) return {{status(aftertouch), data_byte(v)}, 2};
    v = v < -8192 ? -8192 : v > 8191 ? 8191 : v;
    return {{status(pitch_bend), static_cast<uint8_t>(v & 0x7F),
             static_cast<uint8_t>((v + 8192) / 128)},
            3};
}

void make_holds(Hold* h) {
    h[hold_ctrl] = {pc::shift_ctrl, controller_message(play_ctrl_number, play_ctrl_on),
                    controller_message(play_ctrl_number, play_ctrl_off), false};
    h[hold_alt] = {pc::shift_alt, controller_message(play_alt_number, play_alt_on),
                   controller_message(play_alt_number, play_alt_off), false};
    h[hold_rshift] = {pc::shift_right, rshift_message(play_rshift_on),
                      rshift_message(play_rshift_off), false};
}

// The notes of the key: one for F1 to F7, the chord for F8, each chord note
// raised by the key's distance from F1 as well.
int16_t key_notes(int16_t key, uint8_t* notes) {
    int32_t offset = key - play_key_f1;
    if (key < play_key_f8) {
        notes[0] = data_byte(play(play_f1_note) + offset);
        return 1;
    }
    for (int16_t i = 0; i < play_chord_size; ++i)
        notes[i] = data_byte(play(play_chord_1 + i) + offset);
    return play_chord_size;
}

// What the audition sounds: the notes (none before the note ons) and the
// three modifiers with their marks.
struct Sounding {
    Hold holds[hold_count];
    uint8_t notes[play_chord_size];
    int16_t count;
    bool notes_on;
};

void keep_message(const Message& m) {
    for (int16_t i = 0; i < m.n; ++i)
        audition.left_on[audition.left_on_count++] = m.b[i];
}

Message note_off_message(uint8_t note) {
    return {{status(note_off), note, 0}, 3};
}

// Kept before every change is sent, so that an end of the program in the
// middle of the audition (Ctrl-Break, a fatal error) ends what it left on; an
// off for a note not yet on does no harm, a missing one leaves it sounding.
void keep_left_on(const Sounding& s) {
    audition.left_on_count = 0;
    for (int16_t i = 0; s.notes_on && i < s.count; ++i)
        keep_message(note_off_message(s.notes[i]));
    for (const Hold& h : s.holds)
        if (h.is_down) keep_message(h.up);
}

// A modifier whose state differs from its mark sends its message.
void follow(Sounding& s, Hold& h, uint8_t shift) {
    bool now = (shift & h.bit) != 0;
    if (now == h.is_down) return;
    h.is_down = now;
    keep_left_on(s);
    send(now ? h.down : h.up);
}

// Sounds the notes until the length is over and Left Shift is up.
void hold_notes(Sounding& so, uint8_t shift) {
    Hold* holds = so.holds;
    int64_t deadline =
        int64_t(pc::bios_ticks()) + int64_t(play(play_length)) * ticks_per_1000 / 1000;
    while (pc::bios_ticks() < deadline || (shift & pc::shift_left)) {
        uint8_t s = pc::key_shift_state();
        if (s == shift) continue;
        follow(so, holds[hold_rshift], s);
        follow(so, holds[hold_ctrl], s);
        follow(so, holds[hold_alt], s);
        shift = s;
    }
}

void sound(int16_t key, const uint8_t* device_info) {
    Sounding so{};
    make_holds(so.holds);
    so.count = key_notes(key, so.notes);
    uint8_t velocity = data_byte(play(play_velocity));

    uint8_t shift = pc::key_shift_state();
    for (Hold& h : so.holds)
        follow(so, h, shift);
    send(program_message(device_info));
    so.notes_on = true;
    keep_left_on(so);
    for (int16_t i = 0; i < so.count; ++i)
        send({{status(note_on), so.notes[i], velocity}, 3});
    hold_notes(so, shift);
    for (int16_t i = 0; i < so.count; ++i)
        send(note_off_message(so.notes[i]));
    for (Hold& h : so.holds)
        if (h.is_down) send(h.up);
    audition.left_on_count = 0;
}

bool is_placeholder(const uint8_t* top) {
    return top && top[0] == placeholder_type && top[1] == 0x00;
}

// The program to play: the front panel's from the display, or the one under
// which the program being edited plays, settled once per object.
void settle_program(int16_t* level, param_rec* table, list_context* ctx, uint8_t* device_info,
                    int16_t host_id, int16_t device_id, int16_t program, int16_t channel) {
    const uint8_t* top = ctx->top_object;
    if (is_placeholder(top) && channel >= 1 && channel <= 16) {
        play_table[play_program].value = program;
        play_table[play_channel].value = channel;
        ctx->play_resolved = 1;
    }
    if (ctx->play_resolved) return;
    ctx->play_resolved = 1;
    if (!top || top[0] != type_program) return;
    int16_t r =
        get_midiprg(level, table, host_id, device_id, type_program, top[1], device_info, ctx);
    if (r >= 0) play_table[play_program].value = r;
}

// ---- the program-list search ----

void not_found_default(const char* text, int16_t id) {
    pc::con_clrscr();
    pc::con_printf(text, id);
    pc::con_printf("Will Play Default Program = %ld\n\rAny Key", long(play(play_program)));
    wait_key();
}

// The search proper, inside get_midiprg's pop-up.
int16_t search_lists(int16_t host_id, int16_t device_id, int16_t id, uint8_t* device_info) {
    const bool lists = device_info[6] >= first_setup_with_lists;
    int16_t kind = plist_kind_lists;
    if (!lists) {
        int16_t out = 0;
        kind = unassign(device_id, host_id, ua_rx_map, 1, device_info, &out);
        if (kind < 0) return kind; // the Master Table was not read; its message was shown
        if (kind == 0) {
            pc::con_puts("Can not Play,  RxPMap is OFF\n\rAny Key\a");
            wait_key();
            return -1;
        }
    }
    const int16_t first = lists ? 0 : 1;
    const int16_t last = lists ? last_list_entry : last_midi_entry;
    for (int16_t n = first; n <= last; ++n) {
        if (n == first || (lists && n % entries_per_list == 0)) {
            pc::con_clrscr();
            pc::con_printf("Searching PL %d\n\r ", n / entries_per_list + 1);
        }
        int16_t alt = 0;
        int16_t r = searchpl(kind, n, &alt, device_id, static_cast<int16_t>(-host_id), device_info,
                             n == first);
        // A list shorter than its entry numbers ends where its entries end.
        if (r == -31) {
            if (!lists) break;
            r = -1;
        }
        if (r == -1) {
            if (lists) {
                n = static_cast<int16_t>(n - n % entries_per_list + entries_per_list - 1);
                continue;
            }
            pc::con_printf("\aAssigned Program List %d Does Not Exist\n\r", kind);
            pc::con_printf("Will Play Default Program = %ld\n\rAny Key", long(play(play_program)));
            wait_key();
            return -1;
        }
        if (r == id) {
            pc::con_clrscr();
            pc::con_printf("ID# %d  -> Play Channel %ld ->  Program %d\n\r", id,
                           long(play(play_channel)), n);
            cdelay(pause_units);
            return n;
        }
        if (r < -1) {
            pc::con_printf("Error in searchpl %d\n\rAny Key", r);
            wait_key();
            return r;
        }
    }
    not_found_default(lists ? "\aNo Program List Contains ID# %d \n\r"
                            : "\aID# %d Not In Assigned Program List\n\r",
                      id);
    return -1;
}

} // namespace

int16_t get_midiprg(int16_t* level, param_rec* table, int16_t host_id, int16_t device_id,
                    int16_t type, int16_t id, uint8_t* device_info, list_context* ctx) {
    (void)type;
    (void)ctx;
    popup_on(level, table, 30, 17, 80, 24);
    int16_t r = search_lists(host_id, device_id, id, device_info);
    popup_off(level);
    return r;
}

void play_note(int16_t* level, param_rec* table, int16_t key, list_context* ctx,
               uint8_t* device_info, int16_t host_id, int16_t device_id, int16_t program,
               int16_t channel) {
    load_play_table(level, table);
    if (table[par_mode].value == 0) return;
    if (key < play_key_f1 || key > play_key_f8) return;
    settle_program(level, table, ctx, device_info, host_id, device_id, program, channel);
    // An end that does not come through Ctrl-Break or error_abort (a signal)
    // ends what is sounding too.
    pc::add_end_hook(audition_silence);
    exchange_begin();
    sound(key, device_info);
    exchange_end();
    common('w', slot_master_cache, 0); // a program change may change what the Master Table holds
}

void audition_silence() {
    int16_t n = audition.left_on_count;
    audition.left_on_count = 0;
    for (int16_t i = 0; i < n; ++i)
        send_byte(audition.left_on[i]);
}

void new_play_par(int16_t* level, param_rec* table, list_context* ctx) {
    (void)ctx;
    load_play_table(level, table);
    popup_on(level, table, 20, 14, 80, 24);
    new_par(-1, 0, 0, play_table, play_end_row, play_rows, play_file);
    popup_off(level);
}
