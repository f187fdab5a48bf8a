// Whatever a terminal sends, decoded key by key: no read past the bytes, and
// every decode that may not wait for more makes progress.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/keyboard_decode.h"

// The first byte chooses the Linux console's forms and its NumLock.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool linux_console = data[0] & 1;
    bool keypad_cursor = data[0] & 2;
    std::vector<uint8_t> bytes(data + 1, data + size); // exact size, so ASan sees overreads
    size_t at = 0;
    uint16_t held = 0;
    while (at < bytes.size()) {
        size_t left = bytes.size() - at;
        pc::DecodedKey d =
            pc::decode_key(bytes.data() + at, left, false, linux_console, keypad_cursor);
        if (d.consumed == 0)
            d = pc::decode_key(bytes.data() + at, left, true, linux_console, keypad_cursor);
        if (d.consumed == 0 || d.consumed > left) std::abort();
        held = pc::kitty_held_after(held, d);
        pc::shift_of_kitty_held(held);
        at += d.consumed;
    }
    return 0;
}
