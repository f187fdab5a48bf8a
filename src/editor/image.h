// Where an object image ends. An image carries its length in bytes 2-3, but
// the bytes held for it can be fewer (a file cut short or made by another
// program, a short reply) or, in a buffer, more: it ends at whichever comes
// first, and nothing past that end is read, shown or stored. The lister, the
// editor, the bins and type-84 handlers and the lookup all take an image's
// end from here.
#pragma once
#include <cstdint>

// The size of an image at data of which held bytes are held.
int32_t image_size(const uint8_t* data, int32_t held);

// The bytes that can be read from data on, to the end of the image that
// holds it: the top object the front end handed on, the listing under way,
// the hold_buffer, a lookup's fetch. A record with a length word of its own
// (an ENV record, a Master Table) ends at it too. An image that nobody holds
// ends at its own length word, a record without one at its own size.
int32_t image_room(const uint8_t* data);
