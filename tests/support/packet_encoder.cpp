/*
 * Encodes LZMA packets as bits of an adaptive range coder. Each packet method picks counters from
 * the state and output so far, sends its bits through bit() or direct_bits(), and only then
 * updates the state and output, so packets must be added in stream order. The code is one long
 * number, and later bits can still carry into digits already written.
 */
#include "tests/support/packet_encoder.h"

#include <algorithm>
#include <bit>

namespace {

// The first counter of each group.
enum : uint32_t {
    IS_MATCH = 0,
    IS_REP = 192,
    IS_REP_G0 = 204,
    IS_REP_G1 = 216,
    IS_REP_G2 = 228,
    IS_REP0_LONG = 240,
    POS_SLOT = 432,
    SPEC_POS = 688,
    ALIGN = 802,
    LEN_CODER = 818,
    REP_LEN_CODER = 1332,
    LITERAL = 1846,
};

// The same within a length coder.
enum : uint32_t { CHOICE = 0, CHOICE2 = 1, LOW = 2, MID = 130, HIGH = 258 };

// Indexed by the state before the literal. Every result is below 7, so a second literal in a row
// is coded without a match byte.
constexpr uint32_t AFTER_LITERAL[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

}  // namespace

PacketEncoder::PacketEncoder(LzmaProperties properties)
    : properties_(properties),
      counters_(LITERAL + (768 << (properties.lc + properties.lp)), 1024) {}

PacketEncoder& PacketEncoder::literal(uint8_t byte) {
    bit(IS_MATCH + 16 * state_ + pos_state(), 0);

    const uint32_t position = output_.size() % (1 << properties_.lp);
    const uint32_t previous = output_.empty() ? 0 : output_.back();
    // Each context has 768 counters. With lc 3, lp 0 and a previous byte of 0x61, the context is
    // 0x61 >> 5 = 3, which starts 2304 counters in.
    const uint32_t coder =
        LITERAL + 768 * ((position << properties_.lc) + (previous >> (8 - properties_.lc)));
    bool matched = state_ >= 7;
    const uint8_t match_byte = matched ? output_.at(output_.size() - 1 - distances_[0]) : 0;
    for (int place = 7; place >= 0; --place) {
        const bool value = byte >> place & 1;
        const bool guess = match_byte >> place & 1;
        // While the bits agree with the match byte, its next bit selects the counters at 0x100 or
        // 0x200. The first difference switches to the plain ones for the rest of the byte.
        bit(coder + (matched ? 0x100 << guess : 0) + ((0x100 | byte) >> (place + 1)), value);
        matched = matched && value == guess;
    }

    output_.push_back(byte);
    state_ = AFTER_LITERAL[state_];
    return *this;
}

PacketEncoder& PacketEncoder::literals(std::string_view text) {
    for (const char c : text) {
        literal(c);
    }
    return *this;
}

PacketEncoder& PacketEncoder::match(uint32_t distance, uint32_t length) {
    begin_match(false);
    encode_length(LEN_CODER, length);
    encode_distance(distance, length);
    // Has to precede copy(), which reads the newest distance from the front.
    distances_ = {distance, distances_[0], distances_[1], distances_[2]};
    state_ = state_ < 7 ? 7 : 10;
    copy(length);
    return *this;
}

PacketEncoder& PacketEncoder::rep(unsigned which, uint32_t length) {
    begin_match(true);
    bit(IS_REP_G0 + state_, which > 0);
    if (which == 0) {
        bit(IS_REP0_LONG + 16 * state_ + pos_state(), 1);
    } else {
        bit(IS_REP_G1 + state_, which > 1);
        if (which > 1) {
            bit(IS_REP_G2 + state_, which > 2);
        }
    }
    encode_length(REP_LEN_CODER, length);
    // Brings the chosen distance to the front and keeps the others in order: which = 2 turns {a,
    // b, c, d} into {c, a, b, d}.
    std::rotate(distances_.begin(), distances_.begin() + which, distances_.begin() + which + 1);
    state_ = state_ < 7 ? 8 : 11;
    copy(length);
    return *this;
}

PacketEncoder& PacketEncoder::short_rep() {
    begin_match(true);
    bit(IS_REP_G0 + state_, 0);
    bit(IS_REP0_LONG + 16 * state_ + pos_state(), 0);
    state_ = state_ < 7 ? 9 : 11;
    copy(1);
    return *this;
}

Bytes PacketEncoder::stream(std::optional<uint64_t> declared_size) const {
    Bytes stream = stream_header(properties_, 0, declared_size.value_or(output_.size()));
    // The low end itself lies in the interval and code_ holds all its digits, so nothing needs
    // flushing and more packets can follow.
    stream.insert(stream.end(), code_.begin(), code_.end());
    return stream;
}

void PacketEncoder::begin_match(bool is_rep) {
    bit(IS_MATCH + 16 * state_ + pos_state(), 1);
    bit(IS_REP + state_, is_rep);
}

void PacketEncoder::copy(uint32_t length) {
    // Goes byte by byte because a match may overlap its own output: distance 0 repeats the last
    // byte length times.
    while (distances_[0] < output_.size() && length-- > 0) {
        output_.push_back(output_[output_.size() - 1 - distances_[0]]);
    }
}

void PacketEncoder::encode_length(uint32_t coder, uint32_t length) {
    // Lengths run from 2 to 273. Length 12 is sent as 1, 0 and then 2 in the MID tree.
    bit(coder + CHOICE, length >= 10);
    if (length < 10) {
        return tree(coder + LOW + 8 * pos_state(), 3, length - 2);
    }
    bit(coder + CHOICE2, length >= 18);
    if (length < 18) {
        return tree(coder + MID + 8 * pos_state(), 3, length - 10);
    }
    tree(coder + HIGH, 8, length - 18);
}

void PacketEncoder::encode_distance(uint32_t distance, uint32_t length) {
    const uint32_t slot_tree = POS_SLOT + 64 * std::min(length - 2, 3u);
    if (distance < 4) {
        return tree(slot_tree, 6, distance);
    }
    // Distance 100 has 5 low bits, slot 2 * 5 + 3 = 13 and base 96. Its counters end at 688 + 82 +
    // 31 = 801, just below ALIGN.
    const uint32_t low_bits = std::bit_width(distance) - 2;
    const uint32_t slot = 2 * low_bits + (distance >> low_bits);
    const uint32_t base = distance >> low_bits << low_bits;
    tree(slot_tree, 6, slot);
    if (slot < 14) {
        return reverse_tree(SPEC_POS + base - slot - 1, low_bits, distance);
    }
    direct_bits(low_bits - 4, distance >> 4);
    reverse_tree(ALIGN, 4, distance);
}

void PacketEncoder::tree(uint32_t first, uint32_t bits, uint32_t value) {
    for (uint32_t place = bits; place-- > 0;) {
        // The leading 1 keeps prefixes of different lengths apart: 3 bits of value 5 use counters
        // 1, 3 and 6.
        bit(first + ((1 << bits | value) >> (place + 1)), value >> place & 1);
    }
}

void PacketEncoder::reverse_tree(uint32_t first, uint32_t bits, uint32_t value) {
    for (uint32_t index = 1; bits-- > 0; value >>= 1) {
        bit(first + index, value & 1);
        index = 2 * index + (value & 1);
    }
}

void PacketEncoder::direct_bits(uint32_t count, uint32_t value) {
    while (count-- > 0) {
        range_ >>= 1;
        add_to_code(value >> count & 1 ? range_ : 0);
        normalize();
    }
}

void PacketEncoder::bit(uint32_t counter, bool value) {
    uint32_t& p = counters_.at(counter);
    // A counter is the chance of a 0 in 2048ths. From 1024, a 0 moves it to 1056 and a 1 to 992;
    // it never reaches 0 or 2048, so neither part of the range is empty.
    const uint32_t bound = (range_ >> 11) * p;
    add_to_code(value ? bound : 0);
    range_ = value ? range_ - bound : bound;
    p = value ? p - (p >> 5) : p + ((2048 - p) >> 5);
    normalize();
}

void PacketEncoder::add_to_code(uint32_t amount) {
    uint64_t carry = amount;
    // Adding 1 to digits 01 FF gives 02 00. The interval only shrinks, so a carry can't run past
    // the first digit.
    for (auto digit = code_.rbegin(); carry != 0; ++digit, carry >>= 8) {
        carry += *digit;
        *digit = static_cast<uint8_t>(carry);
    }
}

void PacketEncoder::normalize() {
    // Remembered because bytes_read() leaves out the digit appended here.
    narrow_ = range_ < 1 << 24;
    if (narrow_) {
        range_ <<= 8;
        code_.push_back(0);
    }
}
