// The range decoder: turns the stream's bytes into bits.
//
// All of it is inlined into the packet loop, so that its state never leaves the registers.
#pragma once

#include <stdint.h>

#include "lzma/error_exit.h"
#include "lzma/model.h"

struct RangeDecoder {
    uint32_t range;  // the width of the current interval
    uint32_t code;   // where the coded value lies inside it
    const uint8_t* in_pos;
    const uint8_t* in_end;
    ErrorExit& error_exit;
};

constexpr uint32_t RC_INIT_BYTES = 5;
constexpr uint32_t RC_RANGE_MIN = 1 << 24;

[[gnu::always_inline]] inline void rc_require_input(const RangeDecoder& rc) {
    if (rc.in_pos == rc.in_end) [[unlikely]] {
        take_error_exit(rc.error_exit);
    }
}

[[gnu::always_inline]] inline void rc_take_byte(RangeDecoder& rc) {
    rc_require_input(rc);
    rc.code = rc.code << 8 | *rc.in_pos++;
}

// The first byte is shifted out again by the four behind it, so it may be anything.
[[gnu::always_inline]] inline RangeDecoder rc_init(const uint8_t* input, uint32_t length,
                                                   ErrorExit& error_exit) {
    RangeDecoder rc{.range = UINT32_MAX,
                    .code = 0,
                    .in_pos = input,
                    .in_end = input + length,
                    .error_exit = error_exit};
    for (uint32_t i = 0; i < RC_INIT_BYTES; ++i) {
        rc_take_byte(rc);
    }
    return rc;
}

// Comes before every bit. No bit narrows the range by more than one byte makes up for.
[[gnu::always_inline]] inline void rc_normalize(RangeDecoder& rc) {
    if (rc.range < RC_RANGE_MIN) [[unlikely]] {
        rc_take_byte(rc);
        rc.range <<= 8;
    }
}

// A whole stream holds the byte that one more rc_normalize would take.
[[gnu::always_inline]] inline void rc_exit_check(const RangeDecoder& rc) {
    if (rc.range < RC_RANGE_MIN) {
        rc_require_input(rc);
    }
}

// Splits the range as the counter predicts, and moves the counter towards the bit that came:
// down to 0 after a 1, up to COUNTER_MAX after a 0. As the shift rounds down, the step up equals
// the format's (COUNTER_ONE - p) >> 5, and both bits can share one update.
[[gnu::always_inline]] inline bool rc_decode_bit(RangeDecoder& rc, Counter& counter) {
    rc_normalize(rc);
    const Counter p = counter;
    const uint32_t bound = (rc.range >> COUNTER_BITS) * p;
    const bool bit = rc.code >= bound;
    int32_t excess = p;
    if (!bit) {
        rc.range = bound;
        excess -= COUNTER_MAX;
    } else {
        rc.code -= bound;
        rc.range -= bound;
    }
    counter = p - (excess >> COUNTER_ADAPT_SHIFT);
    return bit;
}

// Bits with even odds, most significant first. There is at least one. Masking instead of branching
// on each would add three instructions, about what the mispredictions cost on a short pipeline.
[[gnu::always_inline]] inline uint32_t rc_decode_direct_bits(RangeDecoder& rc, uint32_t count) {
    uint32_t value = 0;
    do {
        rc_normalize(rc);
        rc.range >>= 1;
        value *= 2;
        if (rc.code >= rc.range) {
            rc.code -= rc.range;
            value |= 1;
        }
    } while (--count != 0);
    return value;
}
