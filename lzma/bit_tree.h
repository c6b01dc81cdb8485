// Numbers that are decoded bit by bit, down a tree of counters.
#pragma once

#include <stdint.h>

#include "lzma/range_decoder.h"

// A place in a tree, as its counter's byte offset. Against an index, that saves a shift per bit.
using Node = uint32_t;
constexpr Node ROOT = sizeof(Counter);

// Where a walk from the root stands after this many bits, if all were 0.
constexpr Node first_node_at(uint32_t depth) {
    return ROOT << depth;
}

// The bits that led from the root to a node.
constexpr uint32_t path_to(Node node, uint32_t depth) {
    return (node - first_node_at(depth)) / sizeof(Counter);
}

// Decodes the bit at a node, and moves on to the child that it selects.
[[gnu::always_inline]] inline bool rc_descend(RangeDecoder& rc, Counter* tree, Node& node) {
    Counter& counter = *reinterpret_cast<Counter*>(reinterpret_cast<char*>(tree) + node);
    const bool bit = rc_decode_bit(rc, counter);
    node *= 2;
    if (bit) {
        node |= sizeof(Counter);
    }
    return bit;
}

// A number, most significant bit first. Unrolled, which saves the loop's test on every bit and
// costs some 130 bytes for each: for the busiest trees only.
template <uint32_t bits>
[[gnu::always_inline]] inline uint32_t rc_decode_tree(RangeDecoder& rc, Counter* tree) {
    Node node = ROOT;
#pragma GCC unroll 8
    for (uint32_t i = 0; i < bits; ++i) {
        rc_descend(rc, tree, node);
    }
    return path_to(node, bits);
}

// The same as a loop, which can also finish a walk that another tree began.
[[gnu::always_inline]] inline uint32_t rc_decode_tree(RangeDecoder& rc, Counter* tree,
                                                      uint32_t bits, Node node = ROOT) {
    while (node < first_node_at(bits)) {
        rc_descend(rc, tree, node);
    }
    return path_to(node, bits);
}

// A number, least significant bit first. Unrolled.
template <uint32_t bits>
[[gnu::always_inline]] inline uint32_t rc_decode_reverse_tree(RangeDecoder& rc, Counter* tree) {
    Node node = ROOT;
    uint32_t value = 0;
#pragma GCC unroll 8
    for (uint32_t i = 0; i < bits; ++i) {
        if (rc_descend(rc, tree, node)) {
            value |= 1 << i;
        }
    }
    return value;
}

// The same as a loop, for one bit or more.
[[gnu::always_inline]] inline uint32_t rc_decode_reverse_tree(RangeDecoder& rc, Counter* tree,
                                                              uint32_t bits) {
    Node node = ROOT;
    uint32_t value = 0;
    uint32_t place = 1;
    do {
        if (rc_descend(rc, tree, node)) {
            value |= place;
        }
        place *= 2;
    } while (--bits != 0);
    return value;
}
