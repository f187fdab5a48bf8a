// The MIDI reply time-out, kept from parameter 22 on every outer pass, and
// the message-timing copy that the MIDI layer's soft clock reads.
#include "shell/wait.h"

#include "shell/params.h"

int16_t midi_wait = 999;
int16_t time_par = 0;

int save_wait(const param_rec* table) {
    midi_wait = static_cast<int16_t>(table[22].value);
    return 0;
}

int16_t get_wait() {
    return midi_wait;
}
