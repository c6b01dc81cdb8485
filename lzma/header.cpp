/*
 * Takes the stream byte by byte through a shared cursor and count, and turns its header into the
 * globals that the decoder starts from.
 */
#include "lzma/header.h"

uint32_t payload_remaining;
const uint8_t* payload_cursor;
LzmaParams lzma_params;
uint32_t kernel_size;

uint32_t payload_getc() {
    --payload_remaining;
    return *payload_cursor++;
}

namespace {

uint32_t take_word() {
    uint32_t word = 0;
    // The lowest byte comes first: 00 10 00 00 gives 0x1000.
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        word |= payload_getc() << shift;
    }
    return word;
}

}  // namespace

bool lzma_read_header() {
    const uint32_t properties = payload_getc();
    take_word();  // the dictionary size
    kernel_size = take_word();
    take_word();  // the size's high half

    // Tested after the whole header is taken, so the cursor stands behind it even on failure. A
    // valid 0x5D, or 93, splits into lc 3, lp 0 and pb 2.
    if (properties >= PROPERTIES_LIMIT) {
        return false;
    }
    const auto [lc, lp, pb] = split_properties(properties);
    lzma_params.pb = pb;
    lzma_params.lp = lp;
    lzma_params.lc = lc;
    return true;
}
