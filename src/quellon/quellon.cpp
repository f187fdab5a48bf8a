// QUELLON: the option from the command line or the menu, the printer's
// status, and the PCL sequence through "prn" to a printer that is ready.
#include "quellon/quellon.h"

#include <cstring>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/printer.h"

// Sends one of ten fixed PCL sequences to the printer, chosen by a digit from the command line or
// a menu. quellon_main checks the digit first, then the BIOS status, and calls send_sequence only
// when both pass, so a refused option or an unready printer leaves "prn" unopened. The digit is
// used directly as the index into this table, so a row's position must match the number at the
// start of its menu text.
const pcl_option pcl_options[quellon_options] = {
    {"  0 - RESET\n\r", "\033E"},
    {"  1 - 60   1    80   PC-8  10   12   uprt  medium Courier   6.0 LPI  \n\r",
     "\033(10U\033(s0p10.00h12.0v0s0b3T\033&l6D\033&a00L"},
    {"  2 - 66   1    96   PC-8  12   10   uprt  medium Courier   6.6 LPI  \n\r",
     "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a00L"},
    {"  3 - 66   10   86   PC-8  12   10   uprt  medium Courier   6.6 LPI  \n\r",
     "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a10L"},
    {"  4 - 60   1    96   PC-8  12   10   uprt  medium Courier   6.0 LPI  \n\r",
     "\033(10U\033(s0p12.00h10.0v0s0b3T\033&l6D\033&a00L"},
    {"  5 - 60   1    80   RM-8  10   12   uprt  medium Courier   6.0 LPI  \n\r",
     "\033(8U\033(s0p10.00h12.0v0s0b3T\033&l6D\033&a00L"},
    {"  6 - 66   1    96   RM-8  12   10   uprt  medium Courier   6.6 LPI  \n\r",
     "\033(8U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a00L"},
    {"  7 - 66   10   86   RM-8  12   10   uprt  medium Courier   6.6 LPI  \n\r",
     "\033(8U\033(s0p12.00h10.0v0s0b3T\033&l7.27C\033&a10L"},
    {"  8 - 80   1   132   PC-8 16.67 8.5  uprt  medium Line Prt  8.0 LPI  \n\r",
     "\033(10U\033(s0p16.67h08.5v0s0b3T\033&l6.00C\033&a00L"},
    {"  9 - 80  15   117   PC-8 16.67 8.5  uprt  medium Line Prt  8.0 LPI  \n\r",
     "\033(10U\033(s0p16.67h08.5v0s0b3T\033&l6.00C\033&a15L"},
};

// Returns the raw key unchecked; Enter counts as no action only because it fails the digit range
// test in quellon_main.
static int menu_option() {
    pc::con_clrscr();
    pc::con_puts(" Opt Lns/ Strt Char/ Symb CPI  Pts Style Weight  Name      Notes    \n\r");
    pc::con_puts("     Page Col  Page                                             \n\r\n\r");
    for (const pcl_option& o : pcl_options)
        pc::con_puts(o.menu_row);
    pc::con_puts("\nEnter = No Action \n\r\n\r");
    return pc::key_getch();
}

// The sequence through "prn"; false when the device would not take it whole.
static bool send_sequence(const char* sequence) {
    pc::DosFile* prn = pc::dos_fopen("prn", "w");
    if (!prn) return false;
    size_t n = std::strlen(sequence);
    // Items are one byte long, so the returned count is in bytes and a partial write differs from
    // n.
    bool sent = pc::dos_fwrite(sequence, 1, n, prn) == n;
    // A failed close turns a complete write into a failure too.
    if (pc::dos_fclose(prn) != 0) sent = false;
    return sent;
}

static void not_ready(uint8_t status) {
    switch (status) {
    case 0xC8:
    case 0x30:
        pc::con_printf("Printer Power OFF! Status %x\n\r", status);
        break;
    case 0x08:
        pc::con_printf("Printer Off Line! Status %x\n\r", status);
        break;
    case 0x28:
        pc::con_printf("No Paper In Printer! Status %x\n\r", status);
        break;
    // A status without a case of its own gets only the general line below.
    default:
        break;
    }
    pc::con_puts("Quellon: No action!\a\n\r");
}

int quellon_main(int argc, char** argv) {
    bool from_menu = argc != 2;
    // Only the first character counts: "10" selects option 1, and an empty argument gives NUL,
    // which the range test rejects.
    int option = from_menu ? menu_option() : static_cast<unsigned char>(argv[1][0]);
    if (option < '0' || option > '9') {
        pc::con_puts("\n\rInvalid Option - No Action! \a\n\r");
        pc::delay_ms(1000);
        return 0;
    }
    uint8_t status = pc::bios_printer_status(0);
    int result = 0;
    if (status != printer_ready) {
        not_ready(status);
    } else if (!send_sequence(pcl_options[option - '0'].sequence)) {
        pc::con_puts("Printer not reached, nothing sent!\a\n\r");
        result = 1;
    } else if (option == '0') {
        // Only the reset is confirmed on screen; a page set-up that was sent returns at once,
        // without the menu's pause.
        pc::con_puts("Printer Reset!\n\r");
    } else {
        return 0;
    }
    if (from_menu) pc::delay_ms(1000);
    return result;
}
