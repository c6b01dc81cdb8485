// Reading the stream's header, and the globals in which it leaves the decoder its work.
#pragma once

#include <stdint.h>

#include "lzma/format.h"

struct LzmaParams : LzmaProperties {
    uint32_t* prob_area;  // set by lzma_unpack, for a debugger to find
};

extern uint32_t payload_remaining;     // stream bytes not yet taken
extern const uint8_t* payload_cursor;  // the first of them
extern LzmaParams lzma_params;
extern uint32_t kernel_size;  // as the header declares it

// Takes one byte of the stream. There must be one left.
uint32_t payload_getc();

// Takes the whole header, which must be there, and sets kernel_size. If the properties byte is
// valid, also sets lc, lp and pb and returns true. The size is the caller's to judge.
[[nodiscard]] bool lzma_read_header();
