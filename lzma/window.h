// The output, which is also all the history that a match can copy from.
#pragma once

#include <stdint.h>

struct Window {
    uint8_t* bytes;
    uint32_t out_size;
    uint32_t out_pos = 0;
    uint32_t prev_byte = 0;
};

// The byte that lies back places before the next one, for back from 1 to out_pos.
[[gnu::always_inline]] inline uint32_t window_peek(const Window& window, uint32_t back) {
    return window.bytes[window.out_pos - back];
}

// There must be room for it.
[[gnu::always_inline]] inline void window_put(Window& window, uint32_t byte) {
    window.bytes[window.out_pos++] = window.prev_byte = byte;
}

// Repeats length bytes from back places earlier, or as many as there is room for: at least one.
// The source may run into the copy, so each byte is stored before the next is read.
[[gnu::always_inline]] inline void window_copy(Window& window, uint32_t back, uint32_t length) {
    const uint32_t room = window.out_size - window.out_pos;
    const uint32_t count = length < room ? length : room;
    uint8_t* to = window.bytes + window.out_pos;
    const uint8_t* from = to - back;
    const uint8_t* const end = to + count;
    window.out_pos += count;

    // Two bytes a turn halve the loop's overhead.
    if (count % 2 != 0) {
        *to++ = *from++;
    }
    while (to != end) {
        *to++ = *from++;
        *to++ = *from++;
    }
    window.prev_byte = end[-1];
}
