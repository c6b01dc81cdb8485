// The probability model: which counter predicts which bit.
#pragma once

#include <stdint.h>

#include "lzma/format.h"

// The chance that the next bit is 0, in 2048ths.
using Counter = uint32_t;

constexpr uint32_t COUNTER_BITS = 11;
constexpr Counter COUNTER_ONE = 1 << COUNTER_BITS;
constexpr Counter COUNTER_HALF = COUNTER_ONE / 2;

// Each bit moves its counter a 32nd of the way towards certainty, and so never quite gets there.
constexpr uint32_t COUNTER_ADAPT_SHIFT = 5;
constexpr Counter COUNTER_MAX = COUNTER_ONE - ((1 << COUNTER_ADAPT_SHIFT) - 1);

// A binary tree that predicts a number bit by bit. Its root is counter 1, the children of counter
// m are 2m and 2m + 1, and counter 0 is not used.
template <uint32_t bits>
using Tree = Counter[1 << bits];

constexpr uint32_t STATES = 12;
constexpr uint32_t POS_STATES = 1 << (PB_VALUES - 1);
constexpr uint32_t LEN_STATES = 4;

constexpr uint32_t LITERAL_BITS = 8;
constexpr uint32_t LEN_LOW_BITS = 3;
constexpr uint32_t LEN_MID_BITS = 3;
constexpr uint32_t LEN_HIGH_BITS = 8;
constexpr uint32_t POS_SLOT_BITS = 6;
constexpr uint32_t ALIGN_BITS = 4;
constexpr uint32_t SPEC_POS_COUNTERS = 114;

struct LengthCoder {
    Counter choice;
    Counter choice2;
    Tree<LEN_LOW_BITS> low[POS_STATES];
    Tree<LEN_MID_BITS> mid[POS_STATES];
    Tree<LEN_HIGH_BITS> high;
};

struct LiteralCoder {
    Tree<LITERAL_BITS> plain;
    Tree<LITERAL_BITS> matched[2];  // by the match byte's bit
};

// The head of prob_area. 2^(lc + lp) literal coders follow it.
struct Model {
    Counter is_match[STATES][POS_STATES];
    Counter is_rep[STATES];
    Counter is_rep_g0[STATES];
    Counter is_rep_g1[STATES];
    Counter is_rep_g2[STATES];
    Counter is_rep0_long[STATES][POS_STATES];
    Tree<POS_SLOT_BITS> pos_slot[LEN_STATES];
    Counter spec_pos[SPEC_POS_COUNTERS];  // ten small trees, packed without their counters 0
    Tree<ALIGN_BITS> align;
    LengthCoder len_coder;
    LengthCoder rep_len_coder;
};
static_assert(sizeof(Model) == 1846 * sizeof(Counter));

// The number of counters in prob_area.
constexpr uint32_t prob_count(const LzmaProperties& properties) {
    const uint32_t literal_coders = 1 << (properties.lc + properties.lp);
    return (sizeof(Model) + literal_coders * sizeof(LiteralCoder)) / sizeof(Counter);
}
