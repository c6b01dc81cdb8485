// fuzz-seeds FOLDER: writes small valid streams for the fuzzer to start from.

#include "tests/support/samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 1;
    }
    int count = 0;
    const auto add = [&](const Bytes& stream) {
        // The brackets make the right-hand side a std::string first; two plain C strings cannot be
        // added.
        write_file(argv[1] + ("/seed-" + std::to_string(++count)), stream);
    };
    for (const LzmaProperties properties : {KERNEL_PROPERTIES, {0, 0, 0}, {3, 0, 2}, {0, 4, 4}}) {
        for (const size_t packets : {1, 20, 300}) {
            PacketEncoder encoder = random_packets(packets, properties);
            add(encoder.stream());
            add(compress(encoder.output(), properties));
            // The marker goes into the encoder itself, so this must come after the two streams
            // that do without it.
            add(encoder.end_marker().stream(UINT64_MAX));
        }
    }
    add(random_packets(100, {.lc = 5, .lp = 1, .pb = 0}).stream());  // beyond liblzma
}
