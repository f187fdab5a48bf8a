// The running edition.
#include "app/edition.h"

#include "midi/midi_port.h"

// Shuts down sound while MIDI is still open to carry note-offs.
const edition* the_edition = nullptr;

void close_for_end() {
    if (the_edition && the_edition->silence) the_edition->silence();
    midi_close();
}
