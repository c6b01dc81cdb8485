/*
 * Points the decoder's global cursor at the input and runs it, while kernel_buffer and prob_area
 * hand out the buffers of the run in current_run.
 */
#include "tests/support/decoder.h"

#include <algorithm>

#include "lzma/header.h"
#include "lzma/memory.h"
#include "lzma/model.h"
#include "lzma/unpack.h"

static Unpacked* current_run;

uint8_t* kernel_buffer() {
    return current_run->output.data();
}

uint32_t* prob_area() {
    return current_run->counters.data();
}

Unpacked unpack(const Bytes& stream, uint32_t size_cap) {
    const Bytes input = stream;  // a copy has no spare capacity
    payload_cursor = input.data();
    payload_remaining = input.size();
    if (!lzma_read_header()) {
        return {.ok = false};
    }
    // Capped before the output is allocated, so a huge declared size doesn't claim that much
    // memory.
    kernel_size = std::min(kernel_size, size_cap);

    Unpacked run{.output = Bytes(kernel_size, UNTOUCHED),
                 .counters = std::vector<uint32_t>(prob_count(lzma_params))};
    current_run = &run;
    run.ok = lzma_unpack() == LZMA_OK;
    return run;
}
