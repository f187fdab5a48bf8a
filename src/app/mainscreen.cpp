// The main screen: its menu, the banner, the two object lists, the open
// file's name, the instrument-RAM bar and the MIDI status.
#include "app/mainscreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objects/objstore.h"
#include "pc/console.h"
#include "shell/chain.h"
#include "app/edition.h"
#include "shell/menu.h"
#include "shell/params.h"
#include "shell/slots.h"
#include "shell/window.h"

// SELECT, COPY and MORE stand in a column under EXPD/KBD; Up from SELECT goes
// to GET, Down from EXPD/KBD and from GET to SELECT.
menu_item main_menu[main_menu_last + 2] = {
    {2, 1, " TAVRO  ", 0, 0, 0, 1, 0},      {12, 1, "  NEW   ", 1, 1, 0, 2, 1},
    {22, 1, " FRONT  ", 2, 2, 1, 3, 2},     {31, 1, " EXPD/KBD ", 3, 4, 2, 7, 3},
    {37, 4, " SELECT ", 7, 5, 4, 4, 4},     {37, 6, "  COPY  ", 4, 6, 5, 5, 5},
    {37, 8, "  MORE  ", 5, 6, 6, 6, 6},     {42, 1, " GET   ", 7, 4, 3, 8, 7},
    {52, 1, " PUT   ", 8, 8, 7, 9, 8},      {61, 1, " UTILITY ", 9, 9, 8, 10, 9},
    {72, 1, "  QUIT  ", 10, 10, 9, 10, 10}, {14, 0, "1stchr ", 0, 0, 0, 0, 0},
};

// The name is cut at its first dot and written from column 50. One of up to 33 characters is
// centred by its full length, ending included: SONG.ALL has 8, so 12 blanks go before SONG.
void show_file_name(const char* name) {
    std::string out;
    size_t len = std::strlen(name);
    const char* from = name;
    size_t most = 29;
    if (len <= 33) {
        out.assign((33 - len) / 2, ' ');
    } else {
        // Only the tail of a longer name is kept: with 40 characters copying starts at index 12,
        // and a four-character ending leaves 24 of the last 28 to show.
        out = "... ";
        from = name + len - 28;
        most = 28;
    }
    for (size_t i = 0; i < most && from[i] && from[i] != '.'; ++i)
        out += from[i];
    pc::con_gotoxy(50, 3);
    pc::con_puts(out.c_str());
    // Blanks out to column 79 wipe what a longer name left behind.
    for (int x = pc::con_wherex(); x <= 79; ++x)
        pc::con_putch(' ');
}

// ram_size is the divisor and must not be 0. The caller's attribute is read first and put back at
// the end, so the blinking does not spread to later text.
void show_ram_bar(int32_t ram_size, int32_t ram_used) {
    constexpr int cells = 18;
    // The product is formed in 64 bits because 18 times a large 32-bit size would overflow.
    int64_t q = int64_t(cells) * (int64_t(ram_size) - ram_used) / ram_size;
    int plain = pc::con_attr();
    pc::con_gotoxy(32, 15);
    for (int i = 0; i < cells; ++i) {
        // Cell q itself is filled, so the bar shows one cell more than the quotient: with half the
        // memory free q is 9 and ten cells are solid, and with none free q is 0 and one cell
        // remains.
        if (i <= q) {
            // Blinking starts when less than an eighteenth of the memory is free.
            pc::con_textattr(q < 1 ? plain | pc::attr_blink : plain);
            pc::con_putch(0xB2);
        } else {
            pc::con_textattr(plain);
            pc::con_putch('-');
        }
    }
    pc::con_textattr(plain);
}

void show_midi_status(bool interface_open, int16_t kind) {
    static const char* const on_text[] = {
        "  MPU401 MIDI ON  ", "  YAMAHA MIDI ON  ", " KEY ELEC MIDI ON ", " IBM M.F. MIDI ON ",
        " MPU401 UART  ON  ", " SBC 1.5- MIDI ON ", " SBC MIDI UART ON ", "  SBC MPU 401 ON  ",
    };
    pc::con_gotoxy(32, 20);
    if (!interface_open) {
        int plain = pc::con_attr();
        pc::con_textattr(plain | pc::attr_blink);
        pc::con_puts("     MIDI OFF");
        pc::con_textattr(plain);
    } else if (kind >= 0 && kind < 8) {
        // The table is in the order of kind, and the range test keeps the index inside it; an open
        // interface of another kind writes nothing here.
        pc::con_puts(on_text[kind]);
    }
}

namespace {

void banner_kind_line(int16_t kind, int16_t address, int16_t irq, int16_t sb_address,
                      int16_t sb_irq) {
    // Converted to unsigned 16 bits first: an address of hex 8330 is negative as int16_t and %x
    // would print it as ffff8330.
    unsigned adr = uint16_t(address), sb_adr = uint16_t(sb_address);
    switch (kind) {
    case 0:
        pc::con_printf(
            "\r\n     Configured for Full MPU 401 Compatibility (Address %x, IRQ %d)\r\n", adr,
            irq);
        break;
    case 1:
        pc::con_puts("\r\n                  Configured for Yamaha C1\r\n");
        break;
    case 2:
        // For this kind address is not a port address but packs two decimal numbers: 1124 is model
        // 124 on COM1.
        pc::con_printf("\r\n      Configured for KEY Electronics MIDIator Model %3d on COM%1d\r\n",
                       address % 1000, address / 1000);
        break;
    case 3:
        pc::con_printf("\r\n      Configured for IBM Music Feature Card (Address %x, IRQ %d)\r\n",
                       adr, irq);
        break;
    case 4:
        pc::con_printf("\r\n     Configured for MPU401 `UART Only' Mode (Address %x, IRQ %d)\r\n",
                       adr, irq);
        break;
    case 5:
        pc::con_printf(
            "\r\n     Configured for Sound Blaster 1.5 & Earlier (Address %x, IRQ %d)\r\n", sb_adr,
            sb_irq);
        break;
    case 6:
        pc::con_printf(
            "\r\n    Configured for Sound Blaster 2.0+ UART Mode (Address %x, IRQ %d)\r\n", sb_adr,
            sb_irq);
        break;
    case 7:
        // The one kind that prints both pairs, the Sound Blaster's address and IRQ and then those
        // of the MPU.
        pc::con_printf("\r\n Configured: SBC or Clone w MPU UART (SBCadr %x,SBCi %d,MPUadr "
                       "%x,MPUi %d)\r\n",
                       sb_adr, sb_irq, adr, irq);
        break;
    case 8:
        pc::con_puts("\r\n      Configured for Media Vision PAS16 etc.  (Auto detect IRQ)\r\n");
        break;
    case 9:
        pc::con_printf("\r\n               Configured: MPU Polled UART (MPUadr %x)\r\n", adr);
        break;
    default:
        break;
    }
}

// The firms whose toolkit or driver the interface code of kinds 0 to 2 uses.
const char* const credit_line[] = {
    "        MPU-401 routines from the Larkspur MIDI Toolkit, Larkspur Audio Labs\r\n",
    "          C1 support built on the Yamaha C1 toolkit and its CAPI driver\r\n",
    "            MIDIator support built on the KEY Electronics serial driver\r\n",
};

} // namespace

// The edition supplies the block letters, the product line and the indent before the maker's line;
// the rest is common to both programs. The function only prints the prompt at its end and does not
// read the key.
void show_banner(const edition& ed, int16_t kind, int16_t address, int16_t irq, int16_t sb_address,
                 int16_t sb_irq) {
    pc::con_puts("\r\n");
    for (const char* line : ed.block_letters)
        pc::con_puts(line);
    pc::con_puts("\r\n  \r\n");
    pc::con_puts(ed.product_line);
    pc::con_printf("%sTessaly Midiware, 12 Kiln Yard, Hollesby   (Rev. %s)\r\n", ed.maker_indent,
                   revision);
    banner_kind_line(kind, address, irq, sb_address, sb_irq);
    // Only kinds 0 to 2 have a credit line, so the test also keeps the index inside the table.
    if (kind >= 0 && kind <= 2) pc::con_puts(credit_line[kind]);
    pc::con_puts("\r\n                         PRESS ANY KEY TO CONTINUE");
}
