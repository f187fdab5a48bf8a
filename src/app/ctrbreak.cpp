// Ctrl-Break: a question at the top left of whatever window is current.
#include "app/ctrbreak.h"

#include <cstdint>

#include "pc/console.h"
#include "app/edition.h"
#include "shell/keys.h"

int ctr_break() {
    int x = pc::con_wherex(), y = pc::con_wherey();
    // The question may cover a menu bar or a pop-up's text, or even scroll a
    // small window: the whole screen is kept, to be given back on N.
    static uint8_t covered[pc::screen_cols * pc::screen_rows * 2];
    bool kept = pc::con_gettext(1, 1, pc::screen_cols, pc::screen_rows, covered);
    pc::con_gotoxy(1, 1);
    pc::con_puts("  Abort program? [N/Y]        \b\b\b\b\a");
    if (yes_key()) {
        close_for_end();
        return 0;
    }
    if (kept) pc::con_puttext(1, 1, pc::screen_cols, pc::screen_rows, covered);
    pc::con_gotoxy(x, y);
    return 1;
}
