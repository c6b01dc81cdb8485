// Hostile streams. The sanitizers hold the decoder to its three buffers, libFuzzer's time-out
// holds it to ending, and liblzma holds it to the format.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lzma/format.h"
#include "tests/support/decoder.h"
#include "tests/support/liblzma.h"

constexpr uint32_t SIZE_CAP = 1 << 15;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER_LENGTH) {
        return 0;  // the build refuses these
    }
    Bytes stream(data, data + size);
    const Unpacked ours = unpack(stream, SIZE_CAP);

    // liblzma allocates the dictionary that the header asks for. This one covers all its output.
    store_le(stream, HEADER_DICTIONARY_OFFSET, sizeof SIZE_CAP, SIZE_CAP);
    const std::optional<Bytes> theirs = liblzma_decode(stream, SIZE_CAP);

    if (theirs && !(ours.ok && ours.output.size() >= theirs->size() &&
                    std::equal(theirs->begin(), theirs->end(), ours.output.begin()))) {
        std::fputs("liblzma accepts this stream, and we do not give its bytes\n", stderr);
        std::abort();
    }
    return 0;
}
