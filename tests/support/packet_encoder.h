// Writes a stream packet by packet, including the ones that no real encoder would.
//
// It shares no code with the decoder and numbers its counters in a flat array of its own, so the
// two can be held against each other down to the last counter.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "image/compress.h"

class PacketEncoder {
public:
    explicit PacketEncoder(LzmaProperties properties = KERNEL_PROPERTIES);

    // Distance 0 is the latest byte. A match that reaches too far back adds nothing to output().
    PacketEncoder& literal(uint8_t byte);
    PacketEncoder& literals(std::string_view text);
    PacketEncoder& match(uint32_t distance, uint32_t length);
    PacketEncoder& rep(unsigned which, uint32_t length);
    PacketEncoder& short_rep();
    PacketEncoder& end_marker(uint32_t length = 2) { return match(UINT32_MAX, length); }

    // The closed stream. Unless told otherwise, its header declares the size of output().
    Bytes stream(std::optional<uint64_t> declared_size = {}) const;

    const Bytes& output() const { return output_; }
    const std::vector<uint32_t>& counters() const { return counters_; }

    // How much of the stream a decoder has read once it has the packets so far.
    size_t bytes_read() const { return HEADER_LENGTH + code_.size() - (narrow_ ? 1 : 0); }

private:
    void add_to_code(uint32_t amount);
    void normalize();
    void bit(uint32_t counter, bool value);
    void direct_bits(uint32_t count, uint32_t value);
    void tree(uint32_t first, uint32_t bits, uint32_t value);
    void reverse_tree(uint32_t first, uint32_t bits, uint32_t value);
    void encode_length(uint32_t coder, uint32_t length);
    void encode_distance(uint32_t distance, uint32_t length);
    void begin_match(bool is_rep);
    void copy(uint32_t length);
    uint32_t pos_state() const { return output_.size() % (1 << properties_.pb); }

    LzmaProperties properties_;
    std::vector<uint32_t> counters_;
    Bytes output_;
    uint32_t state_ = 0;
    std::array<uint32_t, 4> distances_ = {};

    Bytes code_ = Bytes(5);  // the interval's low end, as one big-endian number
    uint32_t range_ = UINT32_MAX;
    bool narrow_ = false;  // the last bit left the range below 2^24
};
