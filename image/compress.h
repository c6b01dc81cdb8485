// Making an .lzma stream, with liblzma.
#pragma once

#include "image/bytes.h"
#include "lzma/format.h"

// Suits MIPS code, where a byte's place within its word says more than the byte before it.
constexpr LzmaProperties KERNEL_PROPERTIES{.lc = 1, .lp = 2, .pb = 2};

Bytes stream_header(LzmaProperties properties, uint32_t dictionary_size, uint64_t unpacked_size);

// A whole stream, with the exact size in its header and no end marker. lc + lp is at most 4.
Bytes compress(const Bytes& data, LzmaProperties properties = KERNEL_PROPERTIES);
