// Display formats come from the structure-definition files: any format with
// any field row and value is shown by the number formatter without reading an
// argument that is not there or writing past its text.
#include <cstdint>
#include <cstring>

#include "editor/codec.h"
#include "editor/tables.h"

// Bytes 0-1 the value, 2-17 the field row, the rest the format.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 + field_desc_size) return 0;
    int16_t value = static_cast<int16_t>(data[0] | data[1] << 8);
    field_desc fd;
    std::memcpy(fd.b, data + 2, field_desc_size);
    char format[field_text_size] = {};
    size_t n = size - 2 - field_desc_size;
    if (n > sizeof format - 1) n = sizeof format - 1;
    std::memcpy(format, data + 2 + field_desc_size, n);
    char label[field_text_size] = "label";
    char text[field_text_size] = {};
    psub_00_00(&fd, label, text, format, value);
    if (std::memchr(text, 0, sizeof text) == nullptr) __builtin_trap();
    return 0;
}
