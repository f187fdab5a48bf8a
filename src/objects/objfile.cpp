// Object files: the writer put_fi and the reader get_fi.
#include "objects/objfile.h"

#include <algorithm>
#include <cstring>

#include "objects/file_info.h"
#include "objects/file_open.h"
#include "pc/console.h"
#include "shell/crit_err.h"
#include "shell/filedlg.h"
#include "shell/keys.h"
#include "shell/msgtime.h"
#include "shell/params.h"
#include "shell/words.h"

// Saves the objects of a chain, or just one, to a disk file and loads them back one per call. For
// a save, put_fi settles the name, then passes one PutRun through header, objects, end and close;
// a failure noted in its result turns the final commit into a discard. For a load, the first
// get_fi call opens the file and checks its header, and later calls read on from the position of
// the file that object_file_state keeps open. Both directions take the layout from the name's
// extension. A caller that stops before the end has to close the file with close_request.
ObjectFileState object_file_state = {0, nullptr, {0}, -1, fmt_none};

static const char kof_literal[] = "From Tavro - Tessaly Midiware ";
static const char mom_magic[] = "SROM";
static const char no_name_found[] = "NoNameFound";

void objfile_reset() {
    // The file is closed before the state is overwritten, because the state holds the pointer
    // needed to close it.
    if (object_file_state.open && object_file_state.file) pc::dos_fclose(object_file_state.file);
    object_file_state = {0, nullptr, {0}, -1, fmt_none};
}

ObjFormat obj_file_format(const char* name) {
    // The extension of the last component of the name, as DOS knows it.
    const char* base = name;
    // Only a dot in the last path component counts, and the last one there, in either letter case:
    // C:\SET.MOM\SONG has no format, while a.mom.tav is fmt_tav.
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
    const char* dot = std::strrchr(base, '.');
    if (!dot) return fmt_none;
    static const struct {
        const char* ext;
        ObjFormat format;
    } exts[] = {{"TAV", fmt_tav}, {"MOM", fmt_mom}, {"KOF", fmt_kof}};
    for (const auto& x : exts)
        if (strcasecmp(dot + 1, x.ext) == 0) return x.format;
    return fmt_none;
}

// The bytes are placed one by one, so the file does not depend on the byte order of the machine:
// 0x1234 becomes 34 12.
static void put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
static void put_le32(uint8_t* p, uint32_t v) {
    put_le16(p, uint16_t(v));
    put_le16(p + 2, uint16_t(v >> 16));
}
static uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
static uint32_t le32(const uint8_t* p) {
    return le16(p) | uint32_t(le16(p + 2)) << 16;
}

// The name fills bytes 12 to 27 and may use all 16, so byte 28 ends it. The offsets have to agree
// with those in get_object_header.
void put_object_header(uint8_t* rec, const obj_dir* e) {
    put_le16(rec, uint16_t(e->type));
    put_le16(rec + 2, uint16_t(e->id));
    put_le32(rec + 4, uint32_t(e->size));
    put_le32(rec + 8, e->zone);
    std::memcpy(rec + 12, e->name, obj_name_size);
    rec[28] = 0;
    rec[29] = e->mark;
    put_le16(rec + 30, 0);
}

void get_object_header(const uint8_t* rec, obj_dir* e) {
    // The casts bring the sign back: FF FF in the record is -1 again.
    e->type = int16_t(le16(rec));
    e->id = int16_t(le16(rec + 2));
    e->size = int32_t(le32(rec + 4));
    e->zone = le32(rec + 8);
    std::memcpy(e->name, rec + 12, obj_name_size);
    e->term = 0; // a name of 16 characters ends here whatever the file holds
    e->mark = rec[29];
    // A record holds no address. read_object sets the pointer once the image is in the buffer.
    e->data = nullptr;
}

// ---- put_fi

struct PutRun {
    pc::DosFile* f;
    ObjFormat format;
    int32_t counted; // every byte meant to be written, the header's included
    // 0 or -3; put_close chooses between commit and discard by it.
    int16_t result;
};

static void put_header(PutRun& run, const param_rec* table) {
    uint8_t head[kof_header_size] = {0};
    int n = 0;
    if (run.format == fmt_tav) {
        // Without the parameter at 1 the file starts straight with its first object record. The
        // reader copes with both, as ask_file_info goes back to the start when it finds no
        // information header.
        if (table[par_obj_info].value != 1) return;
        put_file_info(run.f);
        run.counted += file_info_size;
        return;
    }
    if (run.format == fmt_mom) {
        std::memcpy(head, mom_magic, 4);
        n = mom_header_size;
    } else {
        std::memcpy(head, kof_literal, 30);
        // The literal's 30 characters take bytes 0 to 29 and these two complete the 32; the rest
        // of the header stays zero from the initialiser.
        head[30] = 0x00;
        head[31] = 0x1A;
        n = kof_header_size;
    }
    // Not examined here: the flush and length tests at the end cover it.
    pc::dos_fwrite(head, 1, size_t(n), run.f);
    run.counted += n;
}

// One object: its record (.TAV only) and its image, between the error bracket.
static bool put_object(PutRun& run, const obj_dir* e) {
    int32_t len = obj_len(e);
    // Both sums run over record and image, so one comparison at the end covers both writes: a
    // 100-byte object in a .TAV file must give 32 + 100 = 132.
    size_t want = size_t(len), got = 0;
    clear_error();
    if (run.format == fmt_tav) {
        // The mark is changed in a copy, because e points at the caller's own entry, which must
        // keep its mark.
        obj_dir rec_entry = *e;
        rec_entry.mark = mark_tav;
        uint8_t rec[object_header_size];
        put_object_header(rec, &rec_entry);
        got += pc::dos_fwrite(rec, 1, sizeof rec, run.f);
        want += sizeof rec;
    }
    if (len > 0) got += pc::dos_fwrite(e->data, 1, size_t(len), run.f);
    // Adds the bytes wanted, not those written, so that put_close can compare the file's length
    // with what it should have been.
    run.counted += int32_t(want);
    if (print_error() == -2) {
        run.result = -3;
        return false;
    }
    if (got != want) {
        pc::con_puts("\aERROR -fwrite() wrote wrong length data\r\n");
        run.result = -3;
        return false;
    }
    return true;
}

// With whole false the loop ends after the first entry; otherwise it runs to the end of the chain
// or the first object that fails. The place in the chain is kept by get_one_data, not here: 0 asks
// for the first entry, 1 for the next.
static void put_objects(PutRun& run, chain_link* source, bool whole) {
    get_one_data(nullptr, 0);
    auto* e = static_cast<obj_dir*>(get_one_data(source, 0));
    while (e) {
        if (!put_object(run, e) || !whole) break;
        e = static_cast<obj_dir*>(get_one_data(source, 1));
    }
}

static void put_end(PutRun& run) {
    uint8_t zero[tav_end_size] = {0};
    if (run.format == fmt_tav) {
        run.counted += tav_end_size;
        if (pc::dos_fwrite(zero, 1, tav_end_size, run.f) != tav_end_size) {
            pc::con_puts("\aERROR-fwrite did not write 8 null at end\r\n");
            run.result = -3;
        }
    } else if (run.format == fmt_mom) {
        pc::dos_fwrite(zero, 1, mom_end_size, run.f);
        run.counted += mom_end_size;
        // The end bytes are counted before this, as the length includes them. With a single image
        // of 100 bytes, counted is 36 + 100 + 4 = 140, and the stored value is -(140 - 36) = -104,
        // written as FF FF FF 98.
        uint32_t behind = uint32_t(-(run.counted - mom_header_size));
        uint8_t be[4] = {uint8_t(behind >> 24), uint8_t(behind >> 16), uint8_t(behind >> 8),
                         uint8_t(behind)};
        // The length is known only after the last image, so the writer goes back into the header.
        // Nothing may be appended after this seek: it would overwrite the images.
        pc::dos_fseek(run.f, mom_length_at, SEEK_SET);
        pc::dos_fwrite(be, 1, 4, run.f);
    }
}

// Flush, then keep the file only when everything went well.
static void put_close(PutRun& run) {
    // The flush comes before the decision, since buffered bytes may fail to reach the disk only
    // now, and that failure must still lead to the discard.
    int status = pc::dos_fflush(run.f);
    if (status != 0) {
        pc::con_printf("Flush status = %d\r\n", status);
        run.result = -3;
        long length = pc::dos_filelength(run.f);
        if (length < run.counted) pc::con_printf("\aDisc Full, File length = %ld\r\n", length);
    }
    if (run.result != 0) {
        pc::dos_fdiscard(run.f);
        return;
    }
    status = pc::dos_fcommit(run.f);
    if (status != 0) {
        pc::con_printf("Flush status = %d\r\n", status);
        // A failed commit counts as a failed write, so put_fi neither hands out the name nor
        // reports the file as written.
        run.result = -3;
    }
}

// Steps before the file is created: the name, its format, the overwrite question.
static int16_t put_name(int16_t level, bool whole, char* name, const param_rec* table) {
    pc::con_puts(whole ? "SAVE ALL MEMORY OBJECT(S) TO A FILE\n\r"
                       : " ***********  SAVE OBJECT BUFFER TO FILE ******* \r\n");
    if (get_fn(level, table, ".TAV", name) < 1) return -1;
    // Bounds the name to 44 characters before it is printed and searched as a string.
    name[file_name_size - 1] = 0;
    pc::con_printf("\n\rFile Name: %s\n\r", name);
    if (obj_file_format(name) == fmt_none) {
        pc::con_puts("\aSorry, Only .TAV, .MOM, or .KOF extensions allowed!");
        cdelay(1000);
        return -2;
    }
    pc::DosFile* f = nullptr;
    if (open_to_read(name, &f) != 0) {
        if (!whole) cdelay(1000);
        return -2;
    }
    // No error and no file means that the name is free, so there is nothing to ask.
    if (!f) return 0;
    if (!whole) pc::con_puts("Caution, Writes ONLY ONE OBJECT TO FILE!\r\n\a");
    pc::con_printf("File: %s Exists!\r\nOverwrite? [N/Y] ", name);
    // The file was opened only to see whether it exists. Closing it before the question leaves no
    // exit below with a file to release.
    pc::dos_fclose(f);
    if (!yes_key()) {
        pc::con_puts("\r\nNo Action\a\r\n");
        if (!whole) cdelay(1000);
        return -2;
    }
    pc::con_puts("\r\n");
    return 0;
}

int16_t put_fi(int16_t level, chain_link* source, int16_t count, char* file_name,
               const param_rec* table) {
    bool whole = count < 0;
    char name[file_name_size] = {0};
    int16_t r = put_name(level, whole, name, table);
    if (r != 0) return r;

    // Written under a temporary name, so that a failure leaves an old file intact.
    clear_error();
    PutRun run = {pc::dos_fcreate_replace(name, false), obj_file_format(name), 0, 0};
    if (print_error() == -2) {
        if (run.f) pc::dos_fdiscard(run.f);
        if (!whole) cdelay(1000);
        return -2;
    }
    if (!run.f) {
        pc::con_printf("Error.. Can Not Open  %s\r\n", name);
        if (!whole) cdelay(1000);
        return -3;
    }
    // The order matters: header, objects and end each add to run.counted, from which put_end takes
    // the .MOM length and put_close the disc-full test.
    put_header(run, table);
    put_objects(run, source, whole);
    put_end(run);
    put_close(run);
    if (run.result == 0) {
        // The caller's file_name changes only on success; after any other result it still holds
        // its old text.
        std::memcpy(file_name, name, file_name_size);
        pc::con_puts("FILE WRITTEN !\r\n");
        cdelay(1000);
    }
    if (!whole && run.result == -3) {
        pc::con_puts("Any key to exit \r\n");
        wait_key();
        cdelay(500);
    }
    get_one_data(nullptr, 0);
    return run.result;
}

// ---- get_fi

static void close_obj_file() {
    // Only open and file are reset. The name, format and header length stay in the state until the
    // next file is opened or objfile_reset runs.
    auto& st = object_file_state;
    if (st.open && st.file) pc::dos_fclose(st.file);
    st.open = 0;
    st.file = nullptr;
}

// A buffer that holds no object: nothing of a damaged read can pass for one.
static void clear_buffer_object(mem_obj* buffer) {
    buffer->dir.type = 0;
    buffer->dir.id = 0;
    buffer->dir.size = 0;
    buffer->link.data = nullptr;
    // A bare image carries its type and id in these two bytes, so they are cleared like the entry.
    // The data behind them is left as it was.
    mem_obj_data(buffer)[0] = 0;
    mem_obj_data(buffer)[1] = 0;
}

static int16_t header_length(ObjFormat format) {
    switch (format) {
    case fmt_tav:
        return file_info_size;
    case fmt_mom:
        return mom_header_size;
    case fmt_kof:
        return kof_header_size;
    default:
        // open_obj_file turns this format away before the read, where -1 cast to size_t would be a
        // huge count.
        return -1;
    }
}

// The information header: a .TAV file may have none; .MOM and .KOF always
// show their first bytes as the information line and ask.
static int16_t ask_file_info(const uint8_t* head, long got, const param_rec* table) {
    auto& st = object_file_state;
    if (st.format == fmt_tav && !is_file_info(head, got)) {
        if (table[par_obj_info].value == 1) {
            pc::con_puts("No File Info Header\r\n\a");
            cdelay(500);
        }
        // The bytes just read belong to the first object record, so the file goes back to 0 for
        // read_object_start to read them again.
        pc::dos_fseek(st.file, 0, SEEK_SET);
        return 0;
    }
    if (st.format == fmt_tav) {
        show_file_info(head);
    } else {
        // The precision limits the print, because these header bytes need not contain a 0.
        int width = std::min<int>(info_line_chars, st.header_len);
        pc::con_printf("File Info=> %.*s\r\n", width, reinterpret_cast<const char*>(head));
    }
    pc::con_puts("\r\nCorrect File ? [Y/N] ");
    int k = upper_key();
    // Only N and Esc refuse; every other key accepts the file.
    if (k == 'N' || k == key_esc) {
        pc::con_puts("\r\n\aNot Loaded\r\n");
        return -2;
    }
    pc::con_puts("\r\n");
    return 0;
}

static int16_t open_obj_file(int16_t level, int16_t mode, const param_rec* table) {
    auto& st = object_file_state;
    pc::con_puts(mode > 0 ? " ***********  GET FILE DATA INTO OBJECT BUFFER ******* \r\n\r\n"
                          : "ADD FILE CONTENTS TO MEMORY OBJECTS\r\n");
    if (get_fn(level, table, "?TAV", st.name) < 1) return -1;
    st.name[file_name_size - 1] = 0;
    pc::con_clrscr();
    st.format = obj_file_format(st.name);
    st.header_len = header_length(st.format);
    if (st.format == fmt_none) {
        pc::con_puts("Wrong File Extension\r\n\a");
        return -2;
    }
    pc::DosFile* f = nullptr;
    if (open_to_read(st.name, &f) != 0) return -2;
    if (!f) {
        pc::con_printf("\aCAN NOT OPEN %s\r\n", st.name);
        return -2;
    }
    pc::con_printf("File: %s Opened\r\n", st.name);
    // Set before the header is examined, so that close_request can close the file even when the
    // header is refused below.
    st.open = 1;
    st.file = f;

    uint8_t head[kof_header_size] = {0};
    clear_error();
    size_t got = pc::dos_fread(head, 1, size_t(st.header_len), f);
    if (print_error() == -2) {
        pc::con_puts("\r\n");
        return -2;
    }
    // A short read is no error for .TAV: a file with one 40-byte object and no information header
    // has 32 + 40 + 8 = 80 bytes, fewer than the 124 asked for. The other formats have a fixed
    // header that must be complete.
    if (st.format != fmt_tav && got < size_t(st.header_len)) {
        pc::con_puts("Wrong File format\r\n\a");
        return -3;
    }
    return ask_file_info(head, long(got), table);
}

// A damaged or oversized object: nothing of it stays, the file is closed.
static int16_t reject_object(mem_obj* buffer, const char* what, const char* then) {
    // One bad object ends the whole load: with the file closed, the next reading call of get_fi
    // asks for a name again.
    clear_buffer_object(buffer);
    close_obj_file();
    pc::con_puts(what);
    pc::con_puts(then);
    return -3;
}

static int16_t end_of_file(mem_obj* buffer, char* file_name) {
    clear_buffer_object(buffer);
    // This is the one place where the reader hands out the file name, so a caller that stops
    // before the end does not receive it.
    std::memcpy(file_name, object_file_state.name, file_name_size);
    close_obj_file();
    return 0;
}

// The name of a bare image: from the offset of its type's row, the last
// such row deciding, within the object and the name's 16 bytes.
static void name_from_rows(obj_dir* e, const uint8_t* d, int32_t len, const param_rec* table) {
    std::memset(e->name, 0, sizeof e->name);
    std::memcpy(e->name, no_name_found, sizeof no_name_found - 1);
    // In these rows min is compared with the type and max is the offset of the name. For an image
    // of 100 bytes and an offset of 90, n is min(16, 10) = 10, so the copy stops at the end of the
    // image; an offset of 100 is skipped. Without a matching row the default name stays.
    for (int row = type_row; row < par_end_row; ++row) {
        int32_t offset = table[row].max;
        if (table[row].min != d[0] || offset <= 0 || offset >= len) continue;
        int32_t n = std::min<int32_t>(obj_name_size, len - offset);
        // Cleared for each matching row, so that no rest of the default or of an earlier row's
        // longer name stays behind a shorter one.
        std::memset(e->name, 0, sizeof e->name);
        for (int32_t i = 0; i < n && d[offset + i]; ++i)
            e->name[i] = char(d[offset + i]);
    }
    e->term = 0;
}

static void entry_from_image(obj_dir* e, const uint8_t* d, int32_t len, const param_rec* table) {
    // Type and id are one byte each in a bare image, so both lie between 0 and 255 here.
    e->type = d[0];
    e->id = d[1];
    e->size = len;
    e->zone = uint32_t(ram_marker);
    name_from_rows(e, d, len, table);
    e->mark = mark_mom;
}

// Reads what announces the next object: its .TAV record, or the first four
// bytes of a bare image. 1 an object follows (its length in *len), 0 the end
// of the file, -3 a failure.
static int16_t read_object_start(mem_obj* buffer, int32_t* len) {
    auto& st = object_file_state;
    if (st.format == fmt_tav) {
        uint8_t rec[object_header_size] = {0};
        clear_error();
        size_t got = pc::dos_fread(rec, 1, sizeof rec, st.file);
        if (print_error() == -2) return -3;
        // Type and id 0 is the end marker, however much of the record is there.
        if (got == 0 || (le16(rec) == 0 && le16(rec + 2) == 0)) return 0;
        // This test has to follow the one for the end: the end marker is 8 bytes long, so a
        // regular end also delivers fewer than 32.
        if (got < sizeof rec) {
            clear_buffer_object(buffer);
            pc::con_puts("ERROR - directory len wrong\r\n");
            pc::con_puts("This Object destroyed\r\n");
            return -3;
        }
        get_object_header(rec, &buffer->dir);
        *len = obj_len(&buffer->dir);
        // The entry takes over the length from obj_len, so that its size agrees with the number of
        // bytes read_object checks and reads.
        buffer->dir.size = *len;
        return 1;
    }
    uint8_t h[obj_data_head] = {0};
    clear_error();
    size_t got = pc::dos_fread(h, 1, sizeof h, st.file);
    if (print_error() == -2) return -3;
    // Bare images have no count in front, so the end shows in what comes next: fewer than four
    // bytes, as behind the last .KOF image, a zero type and id, as in the .MOM end bytes, or two
    // bytes of 0x1A.
    if (got < sizeof h || (h[0] == 0 && h[1] == 0) || (h[0] == 0x1A && h[1] == 0x1A)) return 0;
    *len = get_be16(h + 2);
    // The four bytes are part of the image and are given back, so that read_object reads it from
    // its first byte. The length counts them too: 01 F4 in bytes 2 and 3 means 500 bytes in all.
    pc::dos_fseek(st.file, -long(sizeof h), SEEK_CUR);
    return 1;
}

static int16_t read_object(mem_obj* buffer, int16_t mode, char* file_name, const param_rec* table) {
    auto& st = object_file_state;
    uint8_t* d = mem_obj_data(buffer);
    d[0] = 0;
    d[1] = 0;
    buffer->link.next = nullptr;
    buffer->link.previous = nullptr;

    int32_t len = 0;
    int16_t r = read_object_start(buffer, &len);
    if (r == 0) return end_of_file(buffer, file_name);
    if (r < 0) return r;

    // Widened before the sign is turned, because 32768, the opposite of -32768, does not fit an
    // int16_t.
    int32_t room = mode < 0 ? -int32_t(mode) : mode;
    // The length comes from the file and must be checked before the read fills the buffer. The
    // lower limit below matters too: a bare image of length 0 would leave the file position where
    // it was, and the next call would meet it again.
    if (len < 0 || !obj_fits(len, room)) {
        int16_t err = reject_object(buffer, "ERROR - buffer too small\r\n",
                                    "This Object not loaded\r\nany key");
        wait_key();
        return err;
    }
    // Shorter than its own four header bytes: damage, not an object.
    if (len < obj_data_head)
        return reject_object(buffer, "ERROR  Object length wrong\r\n", "Object not loaded\r\n");
    clear_error();
    size_t got = pc::dos_fread(d, 1, size_t(len), st.file);
    if (print_error() == -2 || got < size_t(len))
        return reject_object(buffer, "ERROR  Object length wrong\r\n", "Object not loaded\r\n");

    // Possible only after the read, since type, id and name are taken from the image itself.
    if (st.format != fmt_tav) entry_from_image(&buffer->dir, d, len, table);
    // Both pointers are set again: get_object_header has cleared the one to the data, and
    // clear_buffer_object may have cleared the link in an earlier call.
    buffer->link.data = &buffer->dir;
    buffer->dir.data = d;
    if (mode > 0) {
        pc::con_puts("FIRST OBJECT in file has been read!\r\n");
        cdelay(1000);
        close_obj_file();
    }
    return int16_t(len);
}

int16_t get_fi(int16_t level, mem_obj* buffer, int16_t mode, char* file_name,
               const param_rec* table) {
    // Tested first, because the negative value would otherwise pass for a buffer size of 7777. The
    // buffer is not touched on this path.
    if (mode == close_request) {
        close_obj_file();
        return 0;
    }
    buffer->dir.data = mem_obj_data(buffer);
    // The name is asked for only when no file is open; otherwise reading goes on in the open file,
    // whatever the sign of mode.
    if (!object_file_state.open) {
        int16_t r = open_obj_file(level, mode, table);
        if (r != 0) return r;
    }
    return read_object(buffer, mode, file_name, table);
}
