// The file-information header: its test, its display and its entry.
#include "objects/file_info.h"

#include <cstring>

#include "pc/console.h"
#include "shell/input.h"

namespace {

// Reads one line of the header into its field; false for Esc.
bool info_line(uint8_t* field, const char* prompt) {
    char line[info_line_size] = {0};
    pc::con_puts(prompt);
    int16_t n = get_ascii(line, -info_line_chars);
    if (n < 0) return false;
    if (n == 0) pc::con_puts("\r\n");
    std::memset(field, 0, info_line_size);
    std::memcpy(field, line, std::strlen(line));
    return true;
}

} // namespace

bool is_file_info(const uint8_t* head, long got) {
    return got == file_info_size && head[0] == '1' && head[1] == '1';
}

void show_file_info(const uint8_t* head) {
    // A line that fills its field without a terminator is cut at 60 characters.
    pc::con_printf("File Info=> %.*s\r\n", info_line_chars,
                   reinterpret_cast<const char*>(head + info_line_at));
    pc::con_printf("            %.*s\r\n", info_line_chars,
                   reinterpret_cast<const char*>(head + info_line2_at));
}

int16_t put_file_info(pc::DosFile* file) {
    uint8_t head[file_info_size];
    for (;;) {
        std::memset(head, 0, sizeof head);
        head[0] = '1';
        head[1] = '1';
        pc::con_puts(" Enter two lines of information (60 characters/line maximum).\r\n");
        pc::con_puts(" End each line with [Enter].  [Esc] to Start First line over\r\n");
        if (!info_line(head + info_line_at, "\r\n First  Line=> ")) continue;
        if (info_line(head + info_line2_at, " Second Line=> ")) break;
    }
    // The caller's flush and length tests cover this write.
    pc::dos_fwrite(head, 1, sizeof head, file);
    return 0;
}
