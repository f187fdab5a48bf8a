// Reading a Standard MIDI File into the event table: every event of every
// track with an explicit status byte, keyed by tick and track, then sorted
// into one time order.
#include "madrigo/madrigo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "shell/keys.h"
#include "shell/words.h"

// Checks a MIDI file's header, reads its track chunks one after another and sorts the result. The
// stages share the global madrigo, whose buffers must be in place before the first track is read.
// Bytes come in through read_byte, on which read_vlq and read_event build, and a failure travels
// up as a negative status until read_tracks has it shown. Entries point to their bytes by offset,
// so sorting moves the entries and leaves event_data as it is.
MadrigoState madrigo;

// The buffer pointers go back to null without being freed, so releasing the buffers stays with
// whoever allocated them.
void madrigo_reset() {
    madrigo = MadrigoState{};
}

// Gives 1 for a byte, -1 for Esc, -2 at the end of the file and -22 for a read error; *b is
// written only in the first case.
int16_t read_byte(pc::DosFile* f, uint8_t* b) {
    uint8_t c;
    size_t got = pc::dos_fread(&c, 1, 1, f);
    if (got == 0 && !pc::dos_ferror(f)) return -2;
    if (got != 1) return -22;
    // A byte read is work done, so that the key test below is not taken for
    // the program idling at a prompt.
    pc::service_point();
    // Esc stops the reading anywhere; other keys are dropped.
    if (esc_waiting()) return -1;
    *b = c;
    return 1;
}

// Returns the number of bytes used, 1 to 4, for the callers' byte counts. The bytes 81 48 give (1
// << 7) | 48h = 200 and the result 2.
int16_t read_vlq(pc::DosFile* f, uint32_t* value, uint8_t* raw) {
    uint32_t v = 0;
    for (int16_t i = 0; i < 4; i++) {
        uint8_t b;
        int16_t r = read_byte(f, &b);
        if (r < 1) return r;
        raw[i] = b;
        v = (v << 7) | (b & 0x7F);
        *value = v;
        if (!(b & 0x80)) return i + 1;
    }
    // Four bytes carry 28 bits, so v cannot overflow; a fourth byte that announces another is an
    // error.
    return -5;
}

struct MetaName {
    uint8_t type;
    const char* name;
};
static const MetaName meta_names[] = {
    {0x00, "Sequence #"},      {0x01, "Text Event"},
    {0x02, "Copyright "},      {0x03, "Sequence/Track Name"},
    {0x04, "Instrument Name"}, {0x05, "Lyric"},
    {0x06, "Marker"},          {0x07, "Cue Point "},
    {0x2F, "End of Track"},    {0x51, "Tempo     "},
    {0x54, "SMPTE offset"},    {0x58, "Time Signature"},
    {0x59, "Key Signature"},   {0x7F, "Sequencer Specific"},
};

const char* meta_name(uint8_t type) {
    for (const MetaName& m : meta_names)
        if (m.type == type) return m.name;
    return "Unknown - Not an error";
}

// Stores one byte at the write position; false beyond the last index.
static bool store(uint8_t* data, uint32_t* at, uint16_t last, uint8_t b) {
    // last is the highest index that may be written, not the size. The 32-bit position can step
    // past it without wrapping to 0.
    if (*at > last) return false;
    data[(*at)++] = b;
    return true;
}

// A variable-length length with its raw bytes stored, then that many data bytes.
static int32_t read_counted(pc::DosFile* f, uint8_t* data, uint32_t* at, uint16_t last,
                            uint32_t* used) {
    uint32_t length;
    uint8_t raw[5];
    int16_t r = read_vlq(f, &length, raw);
    if (r < 1) return r;
    *used += r;
    for (int16_t i = 0; i < r; i++)
        if (!store(data, at, last, raw[i])) return -4;
    for (uint32_t i = 0; i < length; i++) {
        uint8_t b;
        r = read_byte(f, &b);
        if (r < 1) return r;
        (*used)++;
        // A length can claim up to 268435455 bytes; the test in store ends the copy once the
        // buffer is full.
        if (!store(data, at, last, b)) return -4;
    }
    return 1;
}

// Returns the input bytes used, while *count gets the bytes stored. Under running status they
// differ: after a 90, the input 3C 40 uses 2 bytes but stores 3, 90 3C 40. The caller needs the
// first number to find the end of the track and the second to place the next event.
int32_t read_event(pc::DosFile* f, uint8_t* event_data, uint16_t position, uint16_t last,
                   uint16_t* count, bool verbose) {
    MadrigoState& m = madrigo;
    uint32_t used = 0;
    uint32_t at = position;
    uint8_t status, first = 0;
    int16_t r = read_byte(f, &status);
    if (r < 1) return r;
    used++;
    if (status & 0x80) {
        if (status < 0xF0) {
            m.running_channel = status & 0x0F;
            m.running_type = m.dispatch_status = status & 0xF0;
            r = read_byte(f, &first);
            if (r < 1) return r;
            used++;
        } else {
            m.dispatch_status = status;
        }
    } else {
        // A data byte needs a channel status in force: -6 when no status has been seen yet, -7
        // when one was seen but none is running.
        if (m.dispatch_status == 0) return -6;
        if (m.running_type == 0) return -7;
        // The byte just read is itself the first data byte. The status is rebuilt and stored,
        // because after sorting another track's event may come before this one.
        first = status;
        status = m.running_type | m.running_channel;
        m.dispatch_status = m.running_type;
    }
    if (!store(event_data, &at, last, status)) return -4;

    int32_t result = 1;
    switch (m.dispatch_status) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: {
        if (m.running_type == 0) return -7;
        uint8_t second;
        if (!store(event_data, &at, last, first)) return -4;
        r = read_byte(f, &second);
        if (r < 1) return r;
        used++;
        if (!store(event_data, &at, last, second)) return -4;
        break;
    }
    case 0xC0:
    case 0xD0:
        if (m.running_type == 0) return -7;
        if (!store(event_data, &at, last, first)) return -4;
        break;
    case 0xF0:
    case 0xF7:
        // Cancels running status, so a data byte straight after this event ends in -7.
        m.running_type = 0;
        result = read_counted(f, event_data, &at, last, &used);
        pc::con_puts(" syex");
        break;
    case 0xFF: {
        m.running_type = 0;
        uint8_t type;
        r = read_byte(f, &type);
        if (r < 1) return r;
        used++;
        if (!store(event_data, &at, last, type)) return -4;
        if (verbose) pc::con_printf("\n\rMeta Event - %s", meta_name(type));
        result = read_counted(f, event_data, &at, last, &used);
        break;
    }
    default:
        break; // another system status: a one-byte event
    }
    if (result < 1) return result;
    *count = uint16_t(at - position);
    return int32_t(used);
}

int compare_events(const event_entry* a, const event_entry* b) {
    // The keys are compared, not subtracted, as a 64-bit difference might not fit the int result.
    if (a->key < b->key) return -1;
    return a->key > b->key ? 1 : 0;
}

// Keys are tick x 100 + track; events of one track at one tick share their
// key and keep the order of the file because the merge is stable.
void sort_events() {
    std::stable_sort(
        madrigo.event_table, madrigo.event_table + madrigo.event_count,
        [](const event_entry& a, const event_entry& b) { return compare_events(&a, &b) < 0; });
}

static void press_to_exit(const char* text) {
    pc::con_puts(text);
    wait_key();
}

// Why a file with this header cannot be converted, or nullptr when it can.
static const char* header_refusal(bool whole, char* text, size_t room) {
    const uint8_t* h = madrigo.header;
    // A header shorter than its three words leaves nothing sound to read.
    if (!whole || std::memcmp(h, "MThd", 4) != 0 || get_be32(h + 4) < 6)
        return "Error - Header Chunk is not Midi File `MThd'\r\n";
    // Taken as unsigned, a word of 8000h or more stays a large number and is caught by the tests
    // below instead of passing as negative.
    uint16_t format = uint16_t(get_be16(h + 8));
    uint16_t tracks = uint16_t(get_be16(h + 10));
    uint16_t division = uint16_t(get_be16(h + 12));
    // Type 2 patterns are independent of each other, not one song to merge.
    if (format > 1) {
        std::snprintf(text, room, "Error - MIDI Type %u is not supported, only types 0 and 1\r\n",
                      format);
        return text;
    }
    if (tracks == 0) return "Error - No tracks in the file\r\n";
    if (division == 0 || (division & 0x8000))
        return "Error - Time base in frames or of 0 is not supported\r\n";
    if (tracks > max_tracks) {
        std::snprintf(text, room, "Error - %u Tracks, at most %u are supported\r\n", tracks,
                      max_tracks);
        return text;
    }
    return nullptr;
}

static int16_t read_header(pc::DosFile* in) {
    MadrigoState& m = madrigo;
    static const int parts[] = {4, 4, 2, 2, 2};
    int at = 0;
    bool whole = true;
    for (int n : parts) {
        if (pc::dos_fread(m.header + at, 1, n, in) != size_t(n)) {
            whole = false;
            break;
        }
        at += n;
    }
    char text[80];
    if (const char* why = header_refusal(whole, text, sizeof text)) {
        // A refusal closes the file here, as read_tracks does on its errors, so read_midi_file
        // closes it only after success.
        pc::dos_fclose(in);
        pc::con_puts(why);
        press_to_exit("Press any key to exit!  ");
        return -1;
    }
    pc::con_clrscr();
    return 0;
}

static void show_header(const char* name) {
    const uint8_t* h = madrigo.header;
    pc::con_printf("INPUT FILE %s:\n\rMIDI Type %1d,   ", name, get_be16(h + 8));
    pc::con_printf("%d Tracks,   ", get_be16(h + 10));
    pc::con_printf("%d PPQN   \n\r", get_be16(h + 12));
}

// The bytes of the header beyond its three words are not used.
static void skip_header_rest(pc::DosFile* in) {
    // header_refusal has turned away lengths below 6. A length of 6 moves nothing, and 10 skips 4
    // bytes to the first track chunk.
    pc::dos_fseek(in, long(get_be32(madrigo.header + 4)) - 6, SEEK_CUR);
}

// error tells the place that failed, with 0 for a track read in full, and status tells the reason.
// report_error looks up a text by status and otherwise shows both numbers.
struct TrackResult {
    int error;
    int32_t status;
};

// A track is sound only when its own last event is the end-of-track meta event.
static bool ends_with_end_of_track(uint32_t first, uint32_t end) {
    // Without this test an empty track would be judged by the last event of the track before it,
    // or by memory ahead of the table.
    if (end == first) return false;
    const event_entry& e = madrigo.event_table[end - 1];
    const uint8_t* d = madrigo.event_data + e.offset;
    return e.length == 3 && d[0] == 0xFF && d[1] == 0x2F && d[2] == 0x00;
}

// p is the write position in event_data and runs on from track to track. The loop counts input
// bytes against the chunk's length; stored bytes would not do, as delta times are left out and
// running statuses are added.
static TrackResult read_track_events(pc::DosFile* in, uint32_t k, uint32_t length, uint32_t* p) {
    MadrigoState& m = madrigo;
    const uint32_t last = 4 * m.capacity - 1;
    uint32_t t = 0, bytes = 0;
    // Shows a dot about every tenth of the track. Below 10 bytes step is 0, and each event gets a
    // dot.
    uint32_t step = length / 10, mark = step;
    uint32_t first = m.event_count;
    while (bytes < length) {
        uint32_t delta;
        uint8_t raw[5];
        int16_t r = read_vlq(in, &delta, raw);
        if (bytes >= mark) {
            pc::con_puts(".");
            mark += step;
        }
        if (r < 1) {
            pc::con_puts("\n\rError reading time event! \n\r");
            return {1, r};
        }
        bytes += r;
        t += delta;
        // t cannot wrap before this test: it was at most 42949672, and one delta adds at most
        // 268435455.
        if (t > max_tick) {
            pc::con_puts("\n\rSong is too long, or PPQN too large\a");
            return {100, -100};
        }
        event_entry* e = &m.event_table[m.event_count];
        // Tick 480 on track 2 gives 48002, after 48001 for track 1 at that tick and before 48101,
        // track 1 at the next. This holds while k is below 100.
        e->key = uint64_t(t) * key_ticks + k;
        e->offset = uint16_t(*p);
        uint16_t count = 0;
        int32_t used =
            read_event(in, m.event_data, uint16_t(*p), uint16_t(last), &count, m.verbose);
        if (used < 1) {
            pc::con_puts("\n\rError reading midi event! \n\r");
            return {2, used};
        }
        bytes += uint32_t(used);
        e->length = count;
        m.event_count++;
        // Filling the last entry already counts as overflow, and so does filling the last byte
        // below. The next round therefore starts with a valid index and offset.
        if (m.event_count > m.capacity - 1) return {3, -3};
        *p += count;
        if (*p > last) return {4, -4};
    }
    if (!ends_with_end_of_track(first, m.event_count)) return {19, -19};
    return {0, 0};
}

struct StatusText {
    int32_t status;
    const char* text;
};
static const StatusText status_texts[] = {
    {-4, "\n\rToo many events - Buffer overflow! \n\r"},
    {-3, "\n\rToo many events - Table overflow! \n\r"},
    {-2, "\n\rUnexpected End of file or file read error ! \n\r"},
    {-1, "\n\rOperator Abort ! \n\r"},
};

static void report_error(TrackResult r) {
    const char* text = nullptr;
    for (const StatusText& s : status_texts)
        if (s.status == r.status) text = s.text;
    if (text)
        pc::con_puts(text);
    else
        pc::con_printf("\n\rError = %d  Status = %d\n\r ", r.error, int(r.status));
    press_to_exit("Press any key to exit program\n\r");
}

static int16_t read_tracks(pc::DosFile* in) {
    MadrigoState& m = madrigo;
    uint16_t tracks = uint16_t(get_be16(m.header + 10));
    uint32_t p = 0;
    m.event_count = 0;
    for (uint32_t k = 1; k <= tracks; k++) {
        uint8_t chunk[track_header_size];
        // Track chunks must follow one another directly; a chunk of another kind between them ends
        // the conversion here.
        if (pc::dos_fread(chunk, 1, sizeof chunk, in) != sizeof chunk ||
            std::memcmp(chunk, "MTrk", 4) != 0) {
            pc::dos_fclose(in);
            pc::con_printf("Error - Track Chunk for track %d not `MTrk'\r\n", int(k));
            press_to_exit("Press any key to exit!  ");
            return -1;
        }
        uint32_t length = get_be32(chunk + 4);
        if (m.verbose)
            pc::con_printf("\n\rProcessing Track %d,  length = %ld ", int(k), long(length));
        TrackResult r = read_track_events(in, k, length, &p);
        if (r.error) {
            pc::dos_fclose(in);
            report_error(r);
            return -1;
        }
    }
    return 0;
}

static pc::DosFile* open_input(const char* name) {
    pc::DosFile* in = pc::dos_fopen(name, "rb");
    if (!in) {
        pc::con_printf("File %s does not exist\n\rAny key to abort\n\r", name);
        wait_key();
    }
    return in;
}

int16_t read_midi_file(const char* name) {
    pc::DosFile* in = open_input(name);
    if (!in) return -1;
    if (read_header(in) < 0) return -1;
    show_header(name);
    skip_header_rest(in);
    if (read_tracks(in) < 0) return -1;
    if (madrigo.verbose) pc::con_puts("\n\r");
    pc::dos_fclose(in);
    pc::con_puts("\n\rConversion in process - Please wait !");
    // Sorting waits for the last track, because ends_with_end_of_track relies on the entries being
    // in file order.
    sort_events();
    return 0;
}
