/*
 * Encodes and decodes .lzma streams in memory with one liblzma call each, through a shared helper
 * that takes the coder's setup as a function.
 */
#include "tests/support/liblzma.h"

#include <lzma.h>

namespace {

// Runs a coder over the whole input, given a function that sets it up.
std::optional<Bytes> code(const Bytes& input, size_t room, auto set_up) {
    lzma_stream coder = LZMA_STREAM_INIT;
    Bytes output(room);
    lzma_ret result = set_up(&coder);
    if (result == LZMA_OK) {
        coder.next_in = input.data();
        coder.avail_in = input.size();
        coder.next_out = output.data();
        coder.avail_out = output.size();
        result = lzma_code(&coder, LZMA_FINISH);
    }
    output.resize(coder.total_out);
    lzma_end(&coder);
    // A plain LZMA_OK isn't enough: it means that the coder stopped before the end of the stream,
    // for instance because the room ran out.
    return result == LZMA_STREAM_END ? std::optional(output) : std::nullopt;
}

}  // namespace

Bytes liblzma_encode(const Bytes& data) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 1);
    const auto set_up = [&](lzma_stream* coder) { return lzma_alone_encoder(coder, &options); };
    // The constant leaves room for the header and end marker when the data is tiny or empty.
    return code(data, 2 * data.size() + 256, set_up).value();
}

std::optional<Bytes> liblzma_decode(const Bytes& stream, uint32_t size_cap) {
    return code(stream, size_cap,
                [](lzma_stream* coder) { return lzma_alone_decoder(coder, UINT64_MAX); });
}
