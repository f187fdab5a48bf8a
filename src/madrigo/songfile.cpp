// Writing the merged events as one MIDI track with running status, and that
// track as a demo-song object in a .TAV file (K) or as a MIDI type 0 file (M).
// Every question is asked before the output file is created, so that Esc or a
// track too large for the buffer leaves an existing file as it was.
#include "madrigo/madrigo.h"

#include <cstring>

#include "objects/objfile.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "shell/crit_err.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/words.h"

// Gathers the user's answers in an OutputPlan and turns the sorted event table into one file.
// write_output leads: the questions on kind, name and song come first, then build_track fills
// track_buffer, asking for a tempo at each tempo event of a song, and write_file comes last. The
// table must be sorted by then, since delta times are differences between neighbouring ticks.
// Opening, writing and committing are framed by clear_error and print_error, so that a critical
// error counts as a failure of that step.
constexpr uint32_t max_tempo_value = 0xFFFFFF; // three tempo bytes
constexpr int16_t max_song_id = 255;           // the object's byte 1

void pause_second() {
    pc::delay_ms(1000);
}

// Enter alone takes the fallback. Another key is put back, so that int_in reads the number from
// its first digit; its result is passed on, and ask_number takes -2 as Esc.
int16_t get_number(int16_t* result, int16_t fallback) {
    int c = pc::key_getch();
    if (c == key_enter) {
        *result = fallback;
        pc::con_printf("%d", fallback);
        pc::key_flush();
        return 0;
    }
    pc::key_ungetch(c);
    return int_in(result);
}

// Splits the value into groups of 7 bits, lowest first, and writes them highest first with bit 7
// set on all but the last. 200 gives the groups 48h and 01h, written as 81 48. The do loop makes 0
// one byte.
int16_t write_vlq(uint32_t value, uint8_t* buffer, uint16_t position, uint16_t last) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    uint32_t at = position;
    for (int i = n - 1; i >= 0; i--) {
        if (at > last) return -3;
        buffer[at++] = groups[i] | (i ? 0x80 : 0);
        if (at > last) return -3;
    }
    return int16_t(n);
}

// The song object has no field for the division, so it is worked into the tempo. 120 with a
// division of 480 gives 500000, with 96 it gives 2500000. At 480 a tempo of 3 is refused, as
// 20000000 does not fit three bytes.
bool tempo_bytes(int32_t desired, uint16_t division, uint32_t* value) {
    if (desired < 1 || division == 0) return false;
    uint64_t v = (60000000ull / uint64_t(desired)) * 480 / division;
    if (v == 0 || v > max_tempo_value) return false;
    *value = uint32_t(v);
    return true;
}

// This value grows with the tempo, while the one from tempo_bytes shrinks. 100 with a division of
// 480 gives 104800, with 96 it gives 20960.
bool start_tempo(int32_t desired, uint16_t division, uint32_t* value) {
    if (desired < 1) return false;
    uint64_t v = uint64_t(desired) * division * 1048 / 480;
    if (v > 0xFFFFFFFFull) return false;
    *value = uint32_t(v);
    return true;
}

// What the output questions gathered.
struct OutputPlan {
    bool song; // K: a .TAV file with the song object; M: a MIDI type 0 file
    char name[name_field + 8];
    char song_name[song_name_max + 2];
    int16_t id;
    bool have_start;
    int32_t desired_start;
};

static int16_t choose_output(OutputPlan* plan) {
    pc::con_puts("\n\rOutput                 [K]= Tavro File with Song.\n\r"
                 "                       [M]= Midi type 0 File.\n\r     [K/M] ->   ");
    for (;;) {
        int c = wait_key();
        if (c == key_esc) return -1;
        if (c == 'k' || c == 'K' || c == 'm' || c == 'M') {
            plan->song = c == 'k' || c == 'K';
            return 0;
        }
    }
}

// A name typed; ext is appended when it has no '.' and room for one.
int16_t ask_file_name(char* name, const char* prompt, const char* ext) {
    for (;;) {
        pc::con_puts(prompt);
        int16_t n = get_ascii(name, -name_field);
        if (n < 0) return -1;
        if (n > 0) break;
    }
    pc::con_puts("\n\r");
    if (!std::strchr(name, '.') && std::strlen(name) < 24) std::strcat(name, ext);
    return 0;
}

static int16_t check_existing(const char* name) {
    clear_error();
    pc::DosFile* f = pc::dos_fopen(name, "rb");
    if (print_error() < 0) {
        if (f) pc::dos_fclose(f);
        pause_second();
        return -1;
    }
    if (!f) return 0;
    pc::con_printf("\aFile: %s Exists!\r\nOverwrite? [N/Y] ", name);
    pc::dos_fclose(f);
    int c = wait_key();
    if (c != 'y' && c != 'Y') {
        pc::con_puts("\r\nNo Action\a\r\n");
        pause_second();
        return -1;
    }
    pc::con_puts("\r\n");
    return 0;
}

// get_number until a value is stored; -1 for Esc.
static int16_t ask_number(int16_t* result, int16_t fallback) {
    for (;;) {
        int16_t r = get_number(result, fallback);
        if (r == -2) return -1;
        if (r == 0) return 0;
    }
}

static int16_t ask_song(OutputPlan* plan) {
    // Cleared first, because write_song may write a padding byte from beyond the typed name.
    std::memset(plan->song_name, 0, sizeof plan->song_name);
    for (;;) {
        pc::con_puts("\n\rDemo Song (object) NAME  ---------> ");
        int16_t n = get_ascii(plan->song_name, -song_name_max);
        if (n < 0) return -1;
        if (n > 0) break;
    }
    pc::con_puts("\n\rDemo Song (object) ID  (1 - 255) -> 1\b");
    for (;;) {
        if (ask_number(&plan->id, 1) < 0) return -1;
        if (plan->id >= 1 && plan->id <= max_song_id) return 0;
        pc::con_puts("\r\n\aID OUT OF RANGE (1 - 255)\r\nREENTER => ");
    }
}

using TempoFit = bool (*)(int32_t desired, uint16_t division, uint32_t* value);

// Asks until the tempo gives a value that fits its field; -1 for Esc.
static int16_t ask_tempo(int16_t fallback, TempoFit fits, uint32_t* value, int32_t* desired) {
    uint16_t division = uint16_t(get_be16(madrigo.header + 12));
    for (;;) {
        int16_t v;
        if (ask_number(&v, fallback) < 0) return -1;
        // fits is tempo_bytes for a tempo event and start_tempo for the song's own field. Both
        // refuse 0, so Enter on a fallback of 0 asks again.
        if (fits(v, division, value)) {
            *desired = v;
            return 0;
        }
        pc::con_puts("\r\n\aTEMPO OUT OF RANGE\r\nREENTER => ");
    }
}

// The tempo event's three bytes become the desired tempo's; -1 for Esc.
static int16_t convert_tempo(OutputPlan* plan, uint8_t* bytes) {
    // The bytes 07 A1 20 make 500000, shown as 60000000 / 500000 = 120. A value of 0 is shown as 0
    // to avoid the division, and the fallback is cut to 32766 to fit 16 bits.
    uint32_t value = (uint32_t(bytes[0]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[2];
    uint32_t bpm = value ? 60000000u / value : 0;
    int16_t fallback = int16_t(bpm > 32766 ? 32766 : bpm);
    if (!plan->have_start) {
        pc::con_printf("\n\rSequence START  Tempo    (Beats Per Minute) =  %ld", long(bpm));
        pc::con_printf("\n\rDESIRED  START  Tempo    (Beats Per Minute) -> %03d\b\b\b", fallback);
    } else {
        pc::con_printf("\n\rSequence Tempo CHANGE    (Beats Per Minute) =  %ld", long(bpm));
        pc::con_printf("\n\rDESIRED  Tempo CHANGE    (Beats Per Minute) -> %03d\b\b\b", fallback);
    }
    int32_t desired;
    if (ask_tempo(fallback, tempo_bytes, &value, &desired) < 0) return -1;
    // The first tempo event met sets the song's start tempo, whatever its tick; later ones count
    // as changes.
    if (!plan->have_start) {
        plan->have_start = true;
        plan->desired_start = desired;
    }
    // Overwrites the event in event_data, from where out_event copies it next: 2500000 becomes 26
    // 25 A0. The table keeps the converted tempo afterwards.
    bytes[0] = uint8_t(value >> 16);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value);
    return 0;
}

static bool is_tempo(const uint8_t* d, uint16_t length) {
    return length == 6 && d[0] == 0xFF && d[1] == 0x51 && d[2] == 0x03;
}

// End-of-track events of the source tracks are dropped, since one in the middle would end the
// merged track; build_track adds its own. A song also loses system exclusive and meta events other
// than tempo, a type 0 file the meta types 03 and 04.
static bool skipped(const uint8_t* d, uint16_t length, bool song) {
    if (d[0] == 0xFF && d[1] == 0x2F) return true;
    if (song) return (d[0] == 0xFF && !is_tempo(d, length)) || d[0] == 0xF0 || d[0] == 0xF7;
    return d[0] == 0xFF && (d[1] == 0x03 || d[1] == 0x04);
}

// The track being built in track_buffer; full once a byte passed the last index.
struct TrackOut {
    uint8_t* buffer;
    uint32_t position;
    uint16_t last;
    bool full;
};

// full stays set, so callers can go on writing and test it at the end. Filling the last index
// already sets it, the same rule as in write_vlq.
static void out_byte(TrackOut* o, uint8_t b) {
    if (o->full || o->position > o->last) {
        o->full = true;
        return;
    }
    o->buffer[o->position++] = b;
    if (o->position > o->last) o->full = true;
}

static void out_delta(TrackOut* o, uint32_t delta) {
    if (o->full) return;
    int16_t n = write_vlq(delta, o->buffer, uint16_t(o->position), o->last);
    if (n < 0)
        o->full = true;
    else
        o->position += uint32_t(n);
}

// One entry's delta time and bytes, its status left out when it runs on.
static void out_event(TrackOut* o, const uint8_t* d, uint16_t length, int* running) {
    // 90 3C 40 and 90 3E 40 come out as 90 3C 40 and, after the delta time, 3E 40. A status from
    // F0 up sets running to -1, which matches no status byte, so the next channel event writes its
    // own.
    if (d[0] < 0xF0) {
        if (d[0] != *running) out_byte(o, d[0]);
        *running = d[0];
    } else {
        out_byte(o, d[0]);
        *running = -1;
    }
    for (uint16_t i = 1; i < length; i++)
        out_byte(o, d[i]);
}

// 0 built, -1 Esc, -2 the track did not fit (said so).
static int16_t build_track(OutputPlan* plan, uint32_t* length) {
    MadrigoState& m = madrigo;
    TrackOut o = {m.track_buffer, track_header_size, uint16_t(4 * m.capacity - 1), false};
    std::memcpy(m.track_buffer, "MTrk", 4);
    int running = -1;
    uint64_t last_tick = 0;
    for (uint32_t i = 0; i < m.event_count && !o.full; i++) {
        const event_entry& e = m.event_table[i];
        uint8_t* d = m.event_data + e.offset;
        // A skipped event leaves last_tick alone, so its time passes to the next one written. With
        // events at 0, 100 and 150 and the middle one skipped, the delta times are 0 and 150.
        if (skipped(d, e.length, plan->song)) continue;
        if (plan->song && is_tempo(d, e.length) && convert_tempo(plan, d + 3) < 0) return -1;
        uint64_t tick = e.key / key_ticks;
        out_delta(&o, uint32_t(tick - last_tick));
        if (tick > last_tick) last_tick = tick;
        out_event(&o, d, e.length, &running);
    }
    // The leading 0 is a delta time, so the track ends at the tick of the last event written.
    static const uint8_t end_of_track[] = {0x00, 0xFF, 0x2F, 0x00};
    for (uint8_t b : end_of_track)
        out_byte(&o, b);
    if (o.full) {
        pc::con_puts("\n\rOutput MTrk buffer too small ! \n\rAny key to exit");
        wait_key();
        return -2;
    }
    *length = o.position - track_header_size;
    put_be32(m.track_buffer + 4, *length);
    return 0;
}

// The output file, failed once any write or critical error went wrong.
struct OutFile {
    pc::DosFile* f;
    bool failed;
};

// After one failure later calls do nothing, so the writers need no tests and write_file looks at
// failed when they are done.
static void out_write(OutFile* o, const void* p, size_t n) {
    if (o->failed) return;
    clear_error();
    if (pc::dos_fwrite(p, 1, n, o->f) != n) o->failed = true;
    if (print_error() < 0) o->failed = true;
}

static void write_song(OutFile* out, const OutputPlan* plan, uint32_t events, uint32_t tempo) {
    uint16_t name_length = uint16_t(std::strlen(plan->song_name) + 1);
    // Keeps the name's length even: ABCD takes 4 + 1 = 5 bytes and is written as 6. With 100 bytes
    // of events the size is then 8 + 6 + 100 = 114.
    if (name_length & 1) name_length++;
    uint32_t size = song_header_size + name_length + events;

    obj_dir entry = {};
    entry.type = song_type;
    entry.id = plan->id;
    entry.size = int32_t(size);
    entry.zone = 0;
    std::memcpy(entry.name, plan->song_name, obj_name_size);
    entry.mark = mark_tav;
    uint8_t header[object_header_size];
    put_object_header(header, &entry);
    out_write(out, header, sizeof header);

    uint8_t song[song_header_size];
    song[0] = song_type;
    song[1] = uint8_t(plan->id);
    // With 16000 entries the size is at most 8 + 18 + 63991 = 64017, so the field holds it when
    // read as unsigned.
    put_be16(song + 2, int16_t(size));
    put_be32(song + 4, tempo);
    out_write(out, song, sizeof song);
    out_write(out, plan->song_name, name_length);
    out_write(out, madrigo.track_buffer + track_header_size, events);

    static const uint8_t end_marker[tav_end_size] = {};
    out_write(out, end_marker, sizeof end_marker);
}

static void write_type0(OutFile* out, uint32_t events) {
    // Format 0 with one track. The division comes from the input, because the delta times are
    // still in its ticks.
    uint8_t header[midi_header_size] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    header[12] = madrigo.header[12];
    header[13] = madrigo.header[13];
    out_write(out, header, sizeof header);
    out_write(out, madrigo.track_buffer, track_header_size + events);
}

// Creates the file and writes it whole; the exit status. A failed write
// leaves an existing file as it was.
static int write_file(const OutputPlan* plan, uint32_t events, uint32_t tempo) {
    clear_error();
    OutFile out = {pc::dos_fcreate_replace(plan->name, false), false};
    bool critical = print_error() < 0;
    if (critical || !out.f) {
        // A critical error can leave a file open, which is then discarded; the message is for a
        // plain failure to open.
        if (out.f)
            pc::dos_fdiscard(out.f);
        else if (!critical)
            pc::con_printf("\n\rError.. Can Not Open  %s", plan->name);
        pause_second();
        return 1;
    }
    if (plan->song)
        write_song(&out, plan, events, tempo);
    else
        write_type0(&out, events);
    if (out.failed) {
        pc::dos_fdiscard(out.f);
    } else {
        clear_error();
        // The commit can fail as well, so failed is tested again after it.
        if (pc::dos_fcommit(out.f) != 0) out.failed = true;
        if (print_error() < 0) out.failed = true;
    }
    if (out.failed) {
        pc::con_printf("\n\rError.. Can Not Write  %s, file not written \n\rPress any key to exit",
                       plan->name);
        wait_key();
        return 1;
    }
    pc::con_printf("\n\rFile %s Written \n\rPress any key to exit", plan->name);
    wait_key();
    return 0;
}

// Esc, a refused overwrite and a track too large for the buffer return 0; the status 1 comes from
// write_file.
int write_output() {
    OutputPlan plan = {};
    if (choose_output(&plan) < 0) return 0;
    const char* prompt = plan.song ? "\n\rTAVRO Demo song file name. (extension defaults to .TAV)"
                                     "\n\r`name[.TAV]'->"
                                   : "\n\rMIDI type 0 file name. (extension defaults to .MID)"
                                     "\n\r`name[.MID]'->";
    if (ask_file_name(plan.name, prompt, plan.song ? ".TAV" : ".MID") < 0) return 0;
    if (check_existing(plan.name) < 0) return 0;
    if (plan.song && ask_song(&plan) < 0) return 0;
    uint32_t events;
    // Has to run before have_start is tested, as it asks the tempo questions that set it.
    if (build_track(&plan, &events) < 0) return 0;
    uint32_t tempo = 0;
    if (plan.song) {
        uint16_t division = uint16_t(get_be16(madrigo.header + 12));
        if (!plan.have_start) {
            pc::con_puts("\n\rEnter DESIRED Song Tempo (Beats Per Minute) -> 100\b\b\b");
            if (ask_tempo(100, start_tempo, &tempo, &plan.desired_start) < 0) return 0;
        } else {
            // The result needs no test: tempo and division are at most 32767 here, which gives
            // about 2.3 billion, within 32 bits.
            start_tempo(plan.desired_start, division, &tempo);
        }
    }
    return write_file(&plan, events, tempo);
}
