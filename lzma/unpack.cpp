// The packet loop. A stream is a row of packets, each of which adds one byte or more to the output.

#include "lzma/unpack.h"

#include "lzma/header.h"
#include "lzma/literal.h"
#include "lzma/match.h"
#include "lzma/memory.h"
#include "lzma/state.h"
#include "lzma/window.h"

namespace {

enum class Packet {
    LITERAL,       // one new byte
    SIMPLE_MATCH,  // a length and a new distance, or the end marker
    SHORT_REP,     // one byte, from the latest distance
    REP0_MATCH,    // a length, at the latest distance
    REP1_MATCH,    // ... at the one before
    REP2_MATCH,
    REP3_MATCH,
};

// The four latest distances, newest first. Each is held plus 1, as a count of places back, which
// turns the end marker into 0.
struct Reps {
    uint32_t rep0, rep1, rep2, rep3;
};
constexpr uint32_t END_MARKER = 0;

[[gnu::always_inline]] inline Packet decode_packet_kind(RangeDecoder& rc, Model& model,
                                                        uint32_t state, uint32_t pos_state) {
    if (!rc_decode_bit(rc, model.is_match[state][pos_state])) {
        return Packet::LITERAL;
    }
    if (!rc_decode_bit(rc, model.is_rep[state])) {
        return Packet::SIMPLE_MATCH;
    }
    if (!rc_decode_bit(rc, model.is_rep_g0[state])) {
        return rc_decode_bit(rc, model.is_rep0_long[state][pos_state]) ? Packet::REP0_MATCH
                                                                       : Packet::SHORT_REP;
    }
    if (!rc_decode_bit(rc, model.is_rep_g1[state])) {
        return Packet::REP1_MATCH;
    }
    return rc_decode_bit(rc, model.is_rep_g2[state]) ? Packet::REP3_MATCH : Packet::REP2_MATCH;
}

// The one test of a distance. As the output only grows, rep0 stays good until a match changes it.
[[gnu::always_inline]] inline void require_history(const Window& window, uint32_t back,
                                                   ErrorExit& error_exit) {
    if (window.out_pos < back) [[unlikely]] {
        take_error_exit(error_exit);
    }
}

// Not inlined: in the function that the error exit lands in, little could stay in a register.
[[gnu::noinline]] void decode_packets(Model& model, uint8_t* output, ErrorExit& error_exit) {
    RangeDecoder rc = rc_init(payload_cursor, payload_remaining, error_exit);
    Window window{.bytes = output, .out_size = kernel_size};
    const LiteralCoders literal_coders = literal_coders_behind(model, lzma_params);
    const uint32_t pos_mask = (1 << lzma_params.pb) - 1;
    uint32_t lzma_state = 0;
    Reps reps{1, 1, 1, 1};
    auto& [rep0, rep1, rep2, rep3] = reps;

    while (window.out_pos < window.out_size) {
        const uint32_t pos_state = window.out_pos & pos_mask;
        const Packet packet = decode_packet_kind(rc, model, lzma_state, pos_state);

        switch (packet) {
        case Packet::LITERAL: {
            LiteralCoder& coder =
                choose_literal_coder(literal_coders, window.out_pos, window.prev_byte);
            if (follows_literal(lzma_state)) {
                window_put(window, decode_plain_literal(rc, coder));
                lzma_state = after_plain_literal(lzma_state);
            } else {
                window_put(window, decode_matched_literal(rc, coder, window_peek(window, rep0)));
                lzma_state = after_matched_literal(lzma_state);
            }
            continue;
        }
        case Packet::SHORT_REP:
            require_history(window, rep0, error_exit);
            window_put(window, window_peek(window, rep0));
            lzma_state = after_short_rep(lzma_state);
            continue;
        case Packet::SIMPLE_MATCH:
            reps = {rep0, rep0, rep1, rep2};  // the new distance follows the length
            break;
        case Packet::REP0_MATCH:
            break;
        case Packet::REP1_MATCH:
            reps = {rep1, rep0, rep2, rep3};
            break;
        case Packet::REP2_MATCH:
            reps = {rep2, rep0, rep1, rep3};
            break;
        case Packet::REP3_MATCH:
            reps = {rep3, rep0, rep1, rep2};
            break;
        }

        // All matches meet here, so that the stub holds the length decoder and the copy only once.
        const bool simple = packet == Packet::SIMPLE_MATCH;
        lzma_state = simple ? after_simple_match(lzma_state) : after_rep_match(lzma_state);
        const uint32_t len =
            lzma_decode_len(rc, simple ? model.len_coder : model.rep_len_coder, pos_state);
        if (simple) {
            rep0 = lzma_decode_distance(rc, model, len) + 1;
            if (rep0 == END_MARKER) {
                break;
            }
        }
        require_history(window, rep0, error_exit);
        window_copy(window, rep0, len + MATCH_LENGTH_MIN);
    }
    rc_exit_check(rc);
}

}  // namespace

LzmaResult lzma_unpack() {
    Counter* const counters = prob_area();
    lzma_params.prob_area = counters;
    for (uint32_t i = 0, count = prob_count(lzma_params); i < count; ++i) {
        counters[i] = COUNTER_HALF;
    }

    ErrorExit error_exit;
    if (__builtin_setjmp(error_exit.landing) != 0) {
        return LZMA_DATA_ERROR;
    }
    decode_packets(*reinterpret_cast<Model*>(counters), kernel_buffer(), error_exit);
    return LZMA_OK;
}
