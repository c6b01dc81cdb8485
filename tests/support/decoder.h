// Runs the shipped decoder on the host. The input, the output and the probability area are each a
// heap block of exactly the right size, so that AddressSanitizer sees any access beyond them.
#pragma once

#include "image/bytes.h"

constexpr uint8_t UNTOUCHED = 0xEE;  // what the output holds before the run

struct Unpacked {
    bool ok;
    Bytes output;  // the whole buffer, written or not
    std::vector<uint32_t> counters;
};

// Takes a stream of at least a header's length. A declared size above the cap is cut to it.
Unpacked unpack(const Bytes& stream, uint32_t size_cap = UINT32_MAX);
