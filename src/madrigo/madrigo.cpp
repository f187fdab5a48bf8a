// MADRIGO's start and end: the banner, the three buffers, the input file's
// name, then the reading and the writing.
#include "madrigo/madrigo.h"

#include <cstring>

#include "pc/console.h"
#include "pc/memory.h"
#include "shell/crit_err.h"
#include "shell/keys.h"

// Runs one conversion from start to end: madrigo_main shows the banner, gets three far buffers
// sized by the event capacity, and has convert ask for a name, read the MIDI file and write the
// output. The buffers and settings are shared through the global madrigo. The verbose flag must be
// set before the banner is shown, and the buffers must exist before convert runs.
static void show_banner() {
    pc::con_puts("                           TESSALY MIDIWARE MADRIGO                 \n\r\n\r");
    pc::con_puts("              MIDI FILE Conversion / Ormeland Demo Song Builder. \n\r");
    pc::con_puts("              Copyright (c) Tessaly Midiware.  All rights reserved.\n\r");
    pc::con_puts("\n\r\n\r");
    if (!madrigo.verbose) {
        pc::con_puts("              ------   madrigo /h for help and details    ------ \n\r\n\r");
        return;
    }
    pc::con_puts("              MIDI Source File Requirements:                     \n\r"
                 "               * Most MIDI type 0 or MIDI type 1 files.           \n\r"
                 "               * Time base using ticks or pulses per quarternote. \n\r"
                 "                 (pulses per frame not supported.)                \n\r");
    pc::con_printf("               * Maximum size: %ld bytes.                          \n\r",
                   long(3 * madrigo.capacity));
    pc::con_puts("\n\r              OUTPUT file types:                                  \n\r"
                 "               * MIDI  type 0 w/o Sequence or Instr. names. (name.MID)\n\r"
                 "               * TAVRO file with a single demo song object. (name.TAV)\n\r"
                 "\n\r NOTE:\n\r"
                 "  * Ormeland Keyboards or Expanders have limited memory.  Tavro will only\n\r"
                 "    load songs smaller than  32000 bytes into the computer.  The keyboard\n\r"
                 "    or expander may not have available memory for larger songs.\n\r");
}

static void free_tables() {
    MadrigoState& m = madrigo;
    pc::far_free(m.track_buffer);
    pc::far_free(m.event_data);
    pc::far_free(m.event_table);
    // Null pointers keep the state from referring to released memory, and alloc_tables relies on a
    // null track_buffer to notice a failure.
    m.track_buffer = m.event_data = nullptr;
    m.event_table = nullptr;
}

static int16_t alloc_tables() {
    MadrigoState& m = madrigo;
    // The limit is applied before any size is computed, so all three buffers match the same count.
    // n is 32 bits wide because the products can pass 64 KB: 20000 events need 80000 bytes of
    // event_data.
    if (m.capacity > max_events) m.capacity = max_events;
    uint32_t n = m.capacity;
    m.event_table = static_cast<event_entry*>(pc::far_malloc(n * uint32_t(sizeof(event_entry))));
    if (!m.event_table) {
        pc::con_puts("\n\rNot enough memory for tables\n\rAny key to exit");
        wait_key();
        return -1;
    }
    m.event_data = static_cast<uint8_t*>(pc::far_malloc(4 * n));
    // Tried only when event_data was obtained, so the single test of track_buffer below covers
    // both. Whatever was obtained is left for free_tables.
    if (m.event_data) m.track_buffer = static_cast<uint8_t*>(pc::far_malloc(4 * n));
    if (!m.track_buffer) {
        pc::con_printf("\n\rNot enough memory for %ud midi events\n\rAny key to exit", n);
        // The key is awaited here because madrigo_main clears the screen on its way out, which
        // would wipe the message.
        wait_key();
        return -1;
    }
    return 0;
}

static int convert() {
    char name[name_field + 8] = {};
    // A negative answer for the name, like a failed read below, ends the run with status 0; only
    // write_output can give another value.
    if (ask_file_name(name, "\n\r\n\rInput File Name      `PATHNAME[.MID]'->", ".MID") < 0)
        return 0;
    if (read_midi_file(name) < 0) return 0;
    return write_output();
}

int madrigo_main(int argc, char** argv) {
    install_handler();
    pc::con_clrscr();
    // Only the first argument is looked at, and it must match exactly.
    madrigo.verbose =
        argc > 1 && (std::strcmp(argv[1], "/h") == 0 || std::strcmp(argv[1], "/H") == 0);
    show_banner();
    int status = 0;
    if (alloc_tables() == 0) status = convert();
    // Reached on both paths, since alloc_tables does not release a partial set itself.
    free_tables();
    pc::con_clrscr();
    return status;
}
