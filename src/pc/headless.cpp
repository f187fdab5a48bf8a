// The headless keyboard script: entries are released into the BIOS queue
// only when the keyboard finds the program idle waiting for input, or by a
// timed event for keys given a virtual time.
#include "pc/headless.h"
#include "pc/headless_internal.h"

#include <deque>

#include "pc/clock.h"
#include "pc/clock_internal.h"
#include "pc/console_internal.h"
#include "pc/keyboard_internal.h"

namespace pc {
namespace {

enum class EntryKind { key, shift, ctrl_break };

struct ScriptEntry {
    EntryKind kind;
    uint16_t word; // BIOS key word for a key; the shift byte for a shift entry
};

struct ScriptState {
    std::deque<ScriptEntry> entries;
    int timed_pending = 0;
    uint64_t generation = 0; // timed keys of a cleared script are dropped
};

ScriptState script;

uint16_t word_of(int code) {
    if (code >= 0x100) return static_cast<uint16_t>(code & 0xFF00);
    return static_cast<uint16_t>(code & 0xFF);
}

// A timed entry takes effect at its time unless the script was cleared since.
template <typename Apply> void schedule_timed(uint64_t us, Apply apply) {
    uint64_t gen = script.generation;
    script.timed_pending++;
    schedule_at(us, [gen, apply] {
        if (gen != script.generation) return;
        script.timed_pending--;
        apply();
        clock_note_key();
    });
}

} // namespace

void headless_reset() {
    script.entries.clear();
    script.timed_pending = 0;
    script.generation++;
}

bool headless_release() {
    bool released = false;
    while (!script.entries.empty() && script.entries.front().kind == EntryKind::shift) {
        key_set_shift(static_cast<uint8_t>(script.entries.front().word));
        script.entries.pop_front();
        released = true;
    }
    if (script.entries.empty()) return released;
    const ScriptEntry& e = script.entries.front();
    if (e.kind == EntryKind::key) {
        if (!key_push(e.word)) return released;
    } else {
        key_raise_break();
    }
    script.entries.pop_front();
    clock_note_key();
    return true;
}

bool headless_script_spent() {
    return script.entries.empty() && script.timed_pending == 0;
}

void script_keys(const std::string& ascii) {
    for (unsigned char c : ascii)
        script_key(c);
}

void script_key(int ascii) {
    script.entries.push_back(ScriptEntry{EntryKind::key, word_of(ascii & 0xFF)});
}

void script_ext(int scan) {
    script.entries.push_back(ScriptEntry{EntryKind::key, word_of(ext_key(scan & 0xFF))});
}

void script_shift(uint8_t state) {
    script.entries.push_back(ScriptEntry{EntryKind::shift, state});
}

void script_break() {
    script.entries.push_back(ScriptEntry{EntryKind::ctrl_break, 0});
}

void script_key_at(uint64_t us, int code) {
    uint16_t word = word_of(code);
    schedule_timed(us, [word] { key_push(word); });
}

void script_break_at(uint64_t us) {
    schedule_timed(us, [] { key_raise_break(); });
}

void script_shift_at(uint64_t us, uint8_t state) {
    schedule_timed(us, [state] { key_set_shift(state); });
}

void script_clear() {
    headless_reset();
}

int script_pending() {
    return static_cast<int>(script.entries.size()) + script.timed_pending;
}

int screen_bells() {
    return console_bells();
}

} // namespace pc
