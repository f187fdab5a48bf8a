// Doubly linked chains of records allocated apart: the memory objects, the
// device directory, screen-file lines, file names. One shared cursor walks them.
#pragma once
#include <cstdint>

struct chain_link {
    void* data;
    chain_link* next;
    chain_link* previous;
};

// The one cursor of get_one_data, shared by every walk of the program.
struct ChainCursor {
    chain_link* root;
    chain_link* current;
};
extern ChainCursor chain_cursor;

// inpchain's mode: the toolkit reads screen files itself; the instrument's
// directory is read by the device layer (read_directory) through chain_build.
constexpr int16_t chain_screen_file = 1; // source: a file name; length 81

constexpr int16_t screen_line_size = 81;
constexpr int16_t dir_reply_size = 128;

chain_link* chainalloc();
char* strsave(const char* s);
void* datasave(const void* p, int16_t n);
// Null root resets the cursor; the root names the first record; steps 1 and -1
// walk; 0 gives the current record.
void* get_one_data(chain_link* root, int16_t step);
// The same walk on a cursor of the caller's own.
void* chain_step(ChainCursor* c, chain_link* root, int16_t step);
void dechain(chain_link* root);
void dispchain(chain_link* root);
chain_link* inpchain(int16_t mode, const void* source, int16_t max_len);

// What a build reads its records with: it fills the chain from first on, with
// buffer (max_len + 1 bytes) to read into, and gives the last, empty link, or
// null when the read failed (the build then frees what was built).
using chain_filler = chain_link* (*)(const void* source, int16_t max_len, char* buffer,
                                     chain_link* first);
// inpchain's build with the caller's reader: the buffer and the first link,
// the records, the trailing empty link dropped. Null when nothing was read.
chain_link* chain_build(chain_filler fill, const void* source, int16_t max_len);

// Building a chain: a new empty node after tail (tail null: a first node), or
// null; and the end of a build, which drops the trailing empty node and gives
// the first node, or null when nothing was filled.
chain_link* chain_extend(chain_link* tail);
chain_link* chain_finish(chain_link* first, chain_link* tail);

void chain_reset(); // forgets the cursor (tests)
