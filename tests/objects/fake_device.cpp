/*
 * Answers object writes, reads and deletes from one global fake_device instead of an instrument.
 * Each operation counts its call and returns a result that the test has set beforehand; writes and
 * deletes also keep the type and id they were given. Tests assign a fresh FakeDevice to clear
 * results and counters.
 */
#include "objects/fake_device.h"

#include <cstring>

#include "device/objread.h"
#include "device/objwrite.h"
#include "objects/objstore.h"
#include "pc/memory.h"

namespace objtest {
FakeDevice fake_device;
}

using objtest::fake_device;

__attribute__((weak)) int16_t put_ob(int16_t*, int16_t, uint8_t* data, int16_t size, int16_t type,
                                     int16_t id, const uint8_t*) {
    ++fake_device.puts;
    fake_device.put_data.assign(reinterpret_cast<const char*>(data), size_t(size));
    fake_device.put_type = type;
    fake_device.put_id = id;
    if (fake_device.starve_heap_after_put) pc::set_near_budget(0);
    return fake_device.put_result;
}

__attribute__((weak)) int16_t get_ob(int16_t, int16_t, mem_obj* buffer, int16_t bufsize,
                                     int16_t type, int16_t id, const uint8_t*) {
    ++fake_device.gets;
    if (fake_device.get_result <= 0) return fake_device.get_result;
    const std::string& d = fake_device.get_image;
    if (!obj_fits(int32_t(d.size()), bufsize)) return -2;
    init_obj_buffer(buffer);
    std::memcpy(mem_obj_data(buffer), d.data(), d.size());
    // The requested type and id are used, not those in the image, so one image can serve several
    // entries.
    buffer->dir.type = type;
    buffer->dir.id = id;
    buffer->dir.size = int32_t(d.size());
    buffer->dir.mark = ' ';
    return int16_t(d.size());
}

__attribute__((weak)) int16_t del_ob(int16_t, int16_t, int16_t type, int16_t id, const uint8_t*) {
    ++fake_device.dels;
    fake_device.del_type = type;
    fake_device.del_id = id;
    return fake_device.del_result;
}
