// The structure-table cache tavroNN.raw (raw_cache): a 27-character header of
// the five table sizes ("%6d%6d%5d%5d%5d": OHS, STN, entbl, extbl, ohsidx),
// then the five images as the build leaves them, words little-endian. It is
// written after every build from the text files and read by every ordinary
// load; nothing ties it to the text files beside it.
#pragma once
#include <cstdint>

constexpr int raw_header_size = 27;

// Writes the held tables: 0, or 62/63 (no near memory for a temporary copy)
// after the failure was shown; the caller then releases the tables. A file
// that could not be written whole leaves the old cache as it was and is said.
int16_t write_raw_cache(const char* name);
// Reads set's cache into the loader's tables: 0, cache_missing after the
// open error and its key, or a failure's number after it was shown; the
// caller releases what was read.
int16_t read_raw_cache(int16_t set, const char* name);
constexpr int16_t cache_missing = -1;
