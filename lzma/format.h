// The header of an .lzma stream, defined once for the stub and for the tool that packs it.
//
//   1 byte    properties: (pb * 5 + lp) * 9 + lc
//   4 bytes   dictionary size, little-endian; of no use to us, as the whole output is the window
//   8 bytes   unpacked size, little-endian; only the low half counts
#pragma once

#include <stdint.h>

constexpr uint32_t HEADER_DICTIONARY_OFFSET = 1;
constexpr uint32_t HEADER_SIZE_OFFSET = 5;
constexpr uint32_t HEADER_LENGTH = 13;

constexpr uint32_t LC_VALUES = 9;
constexpr uint32_t LP_VALUES = 5;
constexpr uint32_t PB_VALUES = 5;
constexpr uint32_t PROPERTIES_LIMIT = LC_VALUES * LP_VALUES * PB_VALUES;  // first invalid byte

struct LzmaProperties {
    uint32_t lc;  // how many high bits of the previous byte choose a literal's coder
    uint32_t lp;  // how many low bits of the position choose a literal's coder
    uint32_t pb;  // how many low bits of the position make up pos_state
};

constexpr LzmaProperties split_properties(uint32_t byte) {
    return {.lc = byte % LC_VALUES,
            .lp = byte / LC_VALUES % LP_VALUES,
            .pb = byte / (LC_VALUES * LP_VALUES)};
}

constexpr uint8_t join_properties(LzmaProperties properties) {
    return (properties.pb * LP_VALUES + properties.lp) * LC_VALUES + properties.lc;
}
