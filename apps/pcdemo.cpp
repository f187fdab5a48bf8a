// A tiny program on the terminal PC: a framed window drawn with CP437 box
// characters and a blinking cell; any key ends it. "pcdemo keys" shows the
// codes of every key typed and the shift state, Ctrl-Break as BREAK, until q.
// "pcdemo spawn NAME" runs the DOS program NAME from the window and shows its
// exit status over the repainted screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/process.h"

namespace {

// A double frame drawn the way the window stack draws it: the bottom line
// first, then a line inserted at the top, so the last cell is never written.
void draw_frame(int left, int top, int right, int bottom) {
    int w = right - left + 1, h = bottom - top + 1;
    pc::con_window(left, top, right, bottom);
    pc::con_clrscr();
    pc::con_gotoxy(1, h - 1);
    pc::con_putch(0xC8);
    for (int i = 0; i < w - 2; i++)
        pc::con_putch(0xCD);
    pc::con_putch(0xBC);
    pc::con_gotoxy(1, 1);
    pc::con_insline();
    pc::con_putch(0xC9);
    for (int i = 0; i < w - 2; i++)
        pc::con_putch(0xCD);
    pc::con_putch(0xBB);
    for (int y = 2; y < h; y++) {
        pc::con_gotoxy(1, y);
        pc::con_putch(0xBA);
        pc::con_gotoxy(w, y);
        pc::con_putch(0xBA);
    }
    pc::con_window(left + 1, top + 1, right - 1, bottom - 1);
}

int on_break() {
    pc::con_puts("BREAK\r\n");
    return 1;
}

void show_keys() {
    pc::set_break_handler(on_break);
    pc::con_puts("Keys (q ends):\r\n");
    for (;;) {
        int c = pc::key_getch();
        if (c == 'q') break;
        if (c == 0) {
            int scan = pc::key_getch();
            pc::con_printf("key 0 %d shift %02X\r\n", scan, pc::key_shift_state());
        } else {
            pc::con_printf("key %d shift %02X\r\n", c, pc::key_shift_state());
        }
    }
    pc::dos_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (!pc::boot_live()) return 2;
    if (argc > 1 && std::strcmp(argv[1], "keys") == 0) show_keys();
    const char* child = argc > 2 && std::strcmp(argv[1], "spawn") == 0 ? argv[2] : nullptr;
    pc::con_textmode(pc::mode_c80);
    pc::con_textattr(0x17);
    pc::con_clrscr();
    pc::con_puts(" TAVRO PC console check\r\n");
    pc::con_textattr(0x1F);
    draw_frame(20, 8, 60, 15);
    pc::con_gotoxy(3, 2);
    pc::con_puts("Blinking cell: ");
    pc::con_textattr(0x1E | pc::attr_blink);
    pc::con_putch('*');
    pc::con_textattr(0x1F);
    if (child) {
        int status = pc::dos_spawn(child, std::vector<std::string>{child});
        pc::con_gotoxy(3, 3);
        pc::con_printf("child status %d", status);
    }
    pc::con_gotoxy(3, 4);
    pc::con_puts("Press any key to end.");
    if (pc::key_getch() == 0) pc::key_getch();
    pc::con_window(1, 1, 80, 25);
    pc::con_textattr(0x07);
    pc::con_clrscr();
    pc::dos_exit(0);
}
