// Decoding what a terminal sends into BIOS key words: escape sequences of
// xterm-like terminals, of the Linux console and of the kitty keyboard
// protocol, Alt+key as Esc and the key, DEL as Backspace, UTF-8 characters as
// their CP437 codes. Pure: bytes in, one key out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct DecodedKey {
    size_t consumed = 0; // 0: the bytes so far begin a sequence; wait for more
    uint16_t word = 0;   // scan << 8 | ASCII (ASCII 0: extended); 0 for no key
    uint8_t shift = 0;   // modifiers that came with the key (shift-state bits)
    bool ctrl_break = false;
    // The kitty keyboard protocol: a reply to its query (the terminal speaks
    // it), and a modifier key pressed or let go (1 to 12: left Shift, Control,
    // Alt, Super, Hyper, Meta, then the right ones).
    bool kitty_reply = false;
    uint8_t mod_key = 0;
    bool mod_released = false;
};

// final: no more bytes will come soon (about 25 ms have passed), so an
// unfinished sequence is an Esc key on its own. keypad_cursor: NumLock is
// off, so the application keypad's digits are the PC's cursor keys (the Linux
// console sends the same sequences either way; its NumLock can be read).
DecodedKey decode_key(const uint8_t* bytes, size_t n, bool final, bool linux_console,
                      bool keypad_cursor = false);

// The BIOS shift-state byte of the Linux console's shift state (the
// TIOCL_GETSHIFTSTATE bits). Left and right Shift are told apart where the
// console's keymap does (ShiftL, ShiftR); a plain Shift counts as Right Shift,
// as it does with a terminal's modifiers.
uint8_t shift_of_console_state(uint8_t kg);

// The modifier keys that the kitty protocol reports held (bit n for its key
// n) after a decoded key: a modifier key pressed or let go, or another key,
// whose own modifiers correct what was missed (a release while the terminal
// had no focus; a modifier not seen pressed counts as the left one, Shift as
// Right Shift as with other terminals).
uint16_t kitty_held_after(uint16_t held, const DecodedKey& d);
// The BIOS shift-state byte of those keys.
uint8_t shift_of_kitty_held(uint16_t held);

// Every key of the bytes as key_getch gives them (0 then the scan code for an
// extended key); Ctrl-Break shows as -1.
std::vector<int> decode_to_getch(const std::string& bytes, bool linux_console,
                                 bool keypad_cursor = false);

} // namespace pc
