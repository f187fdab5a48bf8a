// Code page 437, the PC's character set, and Unicode: the glyph the terminal
// shows for each byte, and the byte a typed character stands for.
#pragma once
#include <cstdint>

namespace pc {

extern const char32_t cp437_glyphs[256];
// The CP437 byte of a Unicode character, or -1 when the code page lacks it.
int cp437_from_unicode(char32_t u);

} // namespace pc
