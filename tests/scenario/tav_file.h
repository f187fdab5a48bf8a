// Object files for scenarios: .TAV records written field by field.
#pragma once
#include <cstdint>
#include <string>

namespace scenario {

// One .TAV record: the 32-byte header and, unless the size claimed is beyond
// any buffer, the object (type, id, length, the name at offset 16).
std::string tav_object(uint8_t type, uint8_t id, const char* name, uint32_t claimed_size);
// One .TAV record holding the image as given: its header's size is the bytes
// given, whatever the image's own length word says.
std::string tav_image(const std::string& image, const char* name);

} // namespace scenario
