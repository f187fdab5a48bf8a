// Ctrl-Break: a question at the top left of whatever window is current.
#include "shell/ctrbreak.h"

#include <cctype>

#include "pc/console.h"
#include "shell/input.h"
#include "midi/midi_port.h"

int ctr_break() {
    int x = pc::con_wherex(), y = pc::con_wherey();
    pc::con_gotoxy(1, 1);
    pc::con_puts("  Abort program? [N/Y]        \b\b\b\b\a");
    if (std::toupper(wait_key()) == 'Y') {
        midi_close();
        return 0;
    }
    pc::con_gotoxy(x, y);
    return 1;
}
