/*
 * Runs the decoder on streams from two sources, liblzma and the tests' own PacketEncoder, and
 * compares the result, the bytes written and, in one test, the probability counters. The encoder
 * can produce what liblzma will not, such as bad distances, odd endings and properties beyond its
 * limits. Most tests go through expect_unpacks, which also checks that the rest of the output
 * buffer was left alone.
 */
#include <gtest/gtest.h>

#include "tests/support/build.h"
#include "tests/support/decoder.h"
#include "tests/support/liblzma.h"
#include "tests/support/samples.h"

namespace {

// Expects the result, these bytes at the head of the buffer, and nothing written behind them.
void expect_unpacks(const Bytes& stream, bool ok, Bytes written) {
    const Unpacked run = unpack(stream);
    EXPECT_EQ(run.ok, ok);
    // This must come before the resize, which would otherwise shorten the expected bytes and hide
    // that some are missing.
    ASSERT_LE(written.size(), run.output.size());
    written.resize(run.output.size(), UNTOUCHED);
    EXPECT_EQ(run.output, written);
}

TEST(Unpack, RestoresWhatLiblzmaPacked) {
    const struct {
        const char* name;
        Bytes data;
    } rows[] = {
        {"one byte", {0xFF}},
        {"zeros", Bytes(100'000)},
        {"noise", noise(20'000)},
        {"machine code", read_file(prepared("linux-malta.bin"), 200'000)},
    };
    for (const auto& [name, data] : rows) {
        SCOPED_TRACE(name);
        // In each set lc + lp is at most 4, the most that liblzma takes.
        for (const LzmaProperties properties :
             {KERNEL_PROPERTIES, {0, 0, 0}, {4, 0, 4}, {0, 4, 1}}) {
            expect_unpacks(compress(data, properties), true, data);
        }
        // One stream serves both endings. With the exact size declared, the decoder is done before
        // it needs the marker; with 100 more, only the marker can end it.
        const Bytes with_end_marker = liblzma_encode(data);
        expect_unpacks(declaring(data.size(), with_end_marker), true, data);
        expect_unpacks(declaring(data.size() + 100, with_end_marker), true, data);
    }
}

TEST(Unpack, AgreesWithTheEncoderOnEveryByteAndCounterUnderAllProperties) {
    // The byte stands for (pb * 5 + lp) * 9 + lc, so 109 gives lc 1, lp 2 and pb 2. Many of these
    // sets are beyond liblzma, which is why the encoder is the reference here.
    for (uint32_t byte = 0; byte < PROPERTIES_LIMIT; ++byte) {
        SCOPED_TRACE(byte);
        const PacketEncoder encoder = random_packets(1000, split_properties(byte));
        const Unpacked run = unpack(encoder.stream());
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.output, encoder.output());
        // A counter that was updated wrongly may not have changed any output yet, so the counters
        // are compared as well.
        ASSERT_EQ(run.counters, encoder.counters());
    }
}

TEST(Unpack, CopiesEveryLengthAndReachesAnyDistanceWhateverTheDictionarySize) {
    PacketEncoder encoder = random_packets(500);
    for (uint32_t length = 2; length <= 273; ++length) {
        // Distances count from 0 for the last byte, so this match starts length - 1 bytes back and
        // its final byte is one that the match itself wrote. After "abcd", match(3, 5) appends
        // "abcda".
        encoder.match(length - 2, length).literal(length).rep(1, length);
    }
    while (encoder.output().size() < 3'000'000) {
        // Output size - 1 is the farthest distance that is still valid, the very first byte, so
        // the reach grows with each round.
        encoder.match(encoder.output().size() - 1, 273).literal(encoder.output().size());
    }
    expect_unpacks(encoder.stream(), true, encoder.output());
}

TEST(Unpack, EndsAsThePacketsAndTheDeclaredSizeSay) {
    const auto after = [](std::string_view text) { return PacketEncoder().literals(text); };
    // The number given to stream() is the declared size, which may cut a match short: 3 literals
    // and a match of 20 with size 4 leave one copied byte, "abca". In the failing rows, what was
    // written before the bad packet must remain.
    const struct {
        const char* name;
        Bytes stream;
        bool ok;
        const char* written;
    } rows[] = {
        {"match from the first byte", after("abcd").match(3, 5).stream(9), true, "abcdabcda"},
        {"match from before it", after("abcd").match(4, 5).stream(9), false, "abcd"},
        {"farthest distance", after("ab").match(0xFFFFFFFE, 2).stream(9), false, "ab"},
        {"distance with bit 31 set", after("ab").match(0x80000000, 2).stream(9), false, "ab"},
        {"match comes first", after("").match(0, 2).stream(9), false, ""},
        {"short rep comes first", after("").short_rep().stream(9), false, ""},
        {"rep0 comes first", after("").rep(0, 2).stream(9), false, ""},
        {"rep3 comes first", after("").rep(3, 2).stream(9), false, ""},
        {"short rep of the first byte", after("q").short_rep().stream(2), true, "qq"},
        {"rep3 as it starts out", after("x").rep(3, 3).stream(4), true, "xxxx"},
        {"match cut to 1 byte", after("abc").match(2, 20).stream(4), true, "abca"},
        {"match cut to 2 bytes", after("abc").match(2, 20).stream(5), true, "abcab"},
        {"match cut to 7 bytes", after("abc").match(2, 20).stream(10), true, "abcabcabca"},
        {"bad packet behind the size", after("ab").match(7, 2).stream(2), true, "ab"},
        {"early end marker", after("hello").end_marker().stream(100), true, "hello"},
        {"end marker with a length", after("hi").end_marker(273).stream(100), true, "hi"},
        {"end marker comes first", after("").end_marker().stream(100), true, ""},
        {"size 0", after("").stream(0), true, ""},
        {"size 0, code cut short", first(HEADER_LENGTH + 4, after("").stream(0)), false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_unpacks(row.stream, row.ok, bytes_of(row.written));
    }
}

TEST(Unpack, IgnoresTheFirstCodeByte) {
    const PacketEncoder encoder = random_packets(50);
    Bytes stream = encoder.stream();
    stream[HEADER_LENGTH] = 0xAB;
    expect_unpacks(stream, true, encoder.output());
}

TEST(Unpack, KeepsExactlyTheCompletePacketsWhereverTheInputIsCut) {
    // Entry n is the output length that n bytes of stream must give. With fewer than five code
    // bytes the decoder cannot start, so these first entries are 0.
    std::vector<size_t> written_with(HEADER_LENGTH + 5);  // by the number of bytes given
    PacketEncoder encoder;
    std::mt19937 random;
    for (int i = 0; i < 400; ++i) {
        const size_t before = encoder.output().size();
        add_random_packet(encoder, random);
        // Cuts that fall short of this packet's last byte yield only what came before it. If 18
        // entries exist and the packet needs 20 bytes, entries 18 and 19 get the earlier length; a
        // packet that needs no new byte adds none.
        written_with.resize(encoder.bytes_read(), before);
    }

    const Bytes stream = encoder.stream();
    for (size_t cut = HEADER_LENGTH; cut < written_with.size(); ++cut) {
        SCOPED_TRACE(cut);
        expect_unpacks(first(cut, stream), false, first(written_with[cut], encoder.output()));
    }
}

// If the last bit leaves the range narrow, one more byte must be there, though it is never read.
TEST(Unpack, MakesTheExitCheckAtTheDeclaredSizeAndAtAnEndMarker) {
    for (const bool end_marker : {false, true}) {
        int narrow_endings = 0;
        for (size_t packets = 1; packets <= 100; ++packets) {
            SCOPED_TRACE(testing::Message() << packets << " packets, end marker " << end_marker);
            PacketEncoder encoder = random_packets(packets);
            if (end_marker) {
                encoder.end_marker();
            }
            // The bool adds 1 when there is a marker. The declared size is then never reached, and
            // the decoder has to read on to the marker.
            const Bytes whole = encoder.stream(encoder.output().size() + end_marker);
            Bytes stream = first(encoder.bytes_read(), whole);
            const bool narrow = stream.size() < whole.size();
            narrow_endings += narrow;

            expect_unpacks(stream, !narrow, encoder.output());
            // The value is arbitrary, which shows that the byte only has to exist. Where it was
            // not needed, it must do no harm.
            stream.push_back(0x5A);
            expect_unpacks(stream, true, encoder.output());
        }
        // Both kinds of ending must have occurred among the 100 streams, or half of the check
        // would never have run.
        EXPECT_GT(narrow_endings, 0);
        EXPECT_LT(narrow_endings, 100);
    }
}

}  // namespace
