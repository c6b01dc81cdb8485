// The two numbers of a match: how long it is, and how far back it begins.
#pragma once

#include <stdint.h>

#include "lzma/bit_tree.h"

constexpr uint32_t MATCH_LENGTH_MIN = 2;
constexpr uint32_t LEN_MID_START = 1 << LEN_LOW_BITS;
constexpr uint32_t LEN_HIGH_START = LEN_MID_START + (1 << LEN_MID_BITS);

// A position slot gives a distance's magnitude and its two leading bits.
constexpr uint32_t FIRST_SPEC_POS_SLOT = 4;  // below it, the slot is the whole distance
constexpr uint32_t FIRST_DIRECT_SLOT = 14;   // from it on, the middle bits are not worth predicting

// Returns the match's length less MATCH_LENGTH_MIN: 0 to 271.
[[gnu::always_inline]] inline uint32_t lzma_decode_len(RangeDecoder& rc, LengthCoder& coder,
                                                       uint32_t pos_state) {
    if (!rc_decode_bit(rc, coder.choice)) {
        return rc_decode_tree<LEN_LOW_BITS>(rc, coder.low[pos_state]);
    }
    // Long matches are rare enough for both kinds to share one loop.
    const bool high = rc_decode_bit(rc, coder.choice2);
    Counter* const tree = high ? coder.high : coder.mid[pos_state];
    const uint32_t bits = high ? LEN_HIGH_BITS : LEN_MID_BITS;
    return rc_decode_tree(rc, tree, bits) + (high ? LEN_HIGH_START : LEN_MID_START);
}

// Takes what lzma_decode_len returned. Distance 0 is the latest byte; 0xFFFFFFFF is the end marker.
[[gnu::always_inline]] inline uint32_t lzma_decode_distance(RangeDecoder& rc, Model& model,
                                                            uint32_t len) {
    const uint32_t len_state = len < LEN_STATES ? len : LEN_STATES - 1;
    const uint32_t pos_slot = rc_decode_tree<POS_SLOT_BITS>(rc, model.pos_slot[len_state]);
    if (pos_slot < FIRST_SPEC_POS_SLOT) [[unlikely]] {
        return pos_slot;
    }

    const uint32_t low_bits = pos_slot / 2 - 1;
    const uint32_t base = (2 + pos_slot % 2) << low_bits;
    if (pos_slot < FIRST_DIRECT_SLOT) {
        // The slots' trees are packed root to tail, each without its unused counter 0.
        Counter* const root = &model.spec_pos[base - pos_slot];
        return base + rc_decode_reverse_tree(rc, root - 1, low_bits);
    }

    const uint32_t middle = rc_decode_direct_bits(rc, low_bits - ALIGN_BITS) << ALIGN_BITS;
    return base + middle + rc_decode_reverse_tree<ALIGN_BITS>(rc, model.align);
}
