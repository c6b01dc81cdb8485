// Literals: single bytes, each decoded by a coder that its surroundings choose.
#pragma once

#include <stdint.h>

#include "lzma/bit_tree.h"

struct LiteralCoders {
    char* first;
    uint32_t context_mask;  // keeps lp bits of the position and lc bits of the previous byte
    uint32_t lc;
};

[[gnu::always_inline]] inline LiteralCoders literal_coders_behind(Model& model,
                                                                  LzmaProperties properties) {
    return {.first = reinterpret_cast<char*>(&model + 1),
            .context_mask = (0x100u << properties.lp) - (0x100u >> properties.lc),
            .lc = properties.lc};
}

// The coder's number is the position's low lp bits above the previous byte's high lc bits. With
// the two side by side one mask cuts both out, and a shift leaves the number times 256.
[[gnu::always_inline]] inline LiteralCoder& choose_literal_coder(const LiteralCoders& coders,
                                                                 uint32_t out_pos,
                                                                 uint32_t prev_byte) {
    const uint32_t scaled = ((out_pos << 8 | prev_byte) & coders.context_mask) << coders.lc;
    return *reinterpret_cast<LiteralCoder*>(coders.first + scaled * (sizeof(LiteralCoder) / 0x100));
}

[[gnu::always_inline]] inline uint32_t decode_plain_literal(RangeDecoder& rc, LiteralCoder& coder) {
    return rc_decode_tree<LITERAL_BITS>(rc, coder.plain);
}

// Right after a match, the byte that the match would have copied next is a good guess. It steers
// the choice of counters until the first bit at which it proves wrong.
[[gnu::always_inline]] inline uint32_t decode_matched_literal(RangeDecoder& rc, LiteralCoder& coder,
                                                              uint32_t match_byte) {
    Node node = ROOT;
    bool agrees;
    do {
        if (match_byte & 0x80) {
            agrees = rc_descend(rc, coder.matched[1], node);
        } else {
            agrees = !rc_descend(rc, coder.matched[0], node);
        }
        match_byte <<= 1;
    } while (agrees && node < first_node_at(LITERAL_BITS));
    return rc_decode_tree(rc, coder.plain, LITERAL_BITS, node);
}
