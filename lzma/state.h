// The decoder's memory of the last few packets, which picks the counters for the next one.
//
//   0 to 6    the last packet was a literal; the lower, the longer ago the last match
//   7, 8, 9   a simple match, a rep match or a short rep, after a literal
//   10, 11    a simple match, or either kind of rep, after another match
#pragma once

#include <stdint.h>

constexpr bool follows_literal(uint32_t state) {
    return state < 7;
}

constexpr uint32_t after_plain_literal(uint32_t state) {
    return state < 4 ? 0 : state - 3;
}

constexpr uint32_t after_matched_literal(uint32_t state) {
    return state < 10 ? state - 3 : state - 6;
}

constexpr uint32_t after_simple_match(uint32_t state) {
    return follows_literal(state) ? 7 : 10;
}

constexpr uint32_t after_rep_match(uint32_t state) {
    return follows_literal(state) ? 8 : 11;
}

constexpr uint32_t after_short_rep(uint32_t state) {
    return follows_literal(state) ? 9 : 11;
}
