/*
 * Builds byte strings and packet streams for the tests. Random data comes from generators with
 * fixed seeds, and random packets are chosen by looking at the encoder's output so far, so that
 * they stay valid.
 */
#include "tests/support/samples.h"

#include <algorithm>
#include <bit>

Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes words(const std::vector<uint32_t>& values) {
    Bytes bytes;
    for (const uint32_t value : values) {
        bytes.resize(bytes.size() + 4);
        store_le(bytes, bytes.size() - 4, 4, value);
    }
    return bytes;
}

Bytes first(size_t count, const Bytes& bytes) {
    // The count must not exceed the size of the bytes.
    return {bytes.begin(), bytes.begin() + count};
}

Bytes noise(size_t size) {
    Bytes bytes(size);
    std::ranges::generate(bytes, std::mt19937());
    return bytes;
}

void add_random_packet(PacketEncoder& encoder, std::mt19937& random) {
    // Below a limit, with every order of magnitude about as likely as the next.
    const auto skewed = [&](uint32_t limit) {
        const uint32_t value = random() % limit;
        // Shifting only lowers the value, so it stays below the limit. For 256 the shift is 0 to
        // 8. The limit must not be 0.
        return value >> random() % std::bit_width(limit);
    };
    const Bytes& output = encoder.output();
    const uint32_t length = 2 + skewed(272);
    // With no output yet there is nothing to copy, so the first packet is a literal.
    switch (output.empty() ? 0 : random() % 6) {
    case 0:
    case 1:
        encoder.literal(random());
        break;
    case 2:
        encoder.literal(output.back() ^ skewed(256));  // often close to the match byte
        break;
    case 3:
        encoder.match(skewed(output.size()), length);
        break;
    case 4:
        encoder.rep(random() % 4, length);
        break;
    default:
        encoder.short_rep();
    }
}

PacketEncoder random_packets(size_t count, LzmaProperties properties) {
    PacketEncoder encoder(properties);
    // Seeded from the arguments, so equal arguments give equal packets.
    std::mt19937 random(count + join_properties(properties));
    while (count-- > 0) {
        add_random_packet(encoder, random);
    }
    return encoder;
}

Bytes declaring(uint64_t size, Bytes stream) {
    store_le(stream, HEADER_SIZE_OFFSET, sizeof size, size);
    return stream;
}
