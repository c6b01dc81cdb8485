#include "image/compress.h"

#include <lzma.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

Bytes stream_header(LzmaProperties properties, uint32_t dictionary_size, uint64_t unpacked_size) {
    Bytes header(HEADER_LENGTH);
    header.front() = join_properties(properties);
    store_le(header, HEADER_DICTIONARY_OFFSET, sizeof dictionary_size, dictionary_size);
    store_le(header, HEADER_SIZE_OFFSET, sizeof unpacked_size, unpacked_size);
    return header;
}

Bytes compress(const Bytes& data, LzmaProperties properties) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME);
    options.lc = properties.lc;
    options.lp = properties.lp;
    options.pb = properties.pb;
    options.ext_flags = 0;  // no end marker
    // The stub's window is its whole output, so a dictionary that covers the kernel is free.
    options.dict_size = std::bit_ceil(std::max<uint32_t>(data.size(), LZMA_DICT_SIZE_MIN));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    Bytes stream = stream_header(properties, options.dict_size, data.size());
    size_t length = stream.size();
    stream.resize(length + data.size() + data.size() / 2 + 256);  // noise grows by under 2%
    const lzma_ret result = lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(),
                                                   stream.data(), &length, stream.size());
    if (result != LZMA_OK) {
        throw std::runtime_error(result == LZMA_MEM_ERROR
                                     ? "not enough memory to compress the kernel"
                                     : "liblzma failed with error " + std::to_string(result));
    }
    stream.resize(length);
    return stream;
}
