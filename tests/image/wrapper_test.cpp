/*
 * Checks the ELF file that wrap_in_elf puts around an image against one assembled by hand. For
 * each row the test works out where the tables behind the image begin, places the listed pieces
 * into a zero-filled buffer, and compares the two files byte by byte. The offsets build on one
 * another, so a change to one table moves those that follow it.
 */
#include "image/wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/samples.h"

using namespace std::string_literals;

namespace {

// Packs two neighbouring 16-bit fields into one little-endian word: halves(2, 8) is 0x00080002.
// The first must be below 0x10000, or it would spill into the second.
constexpr uint32_t halves(uint32_t first, uint32_t second) {
    return first | second << 16;
}

TEST(Wrapper, LaysTheDeliveredFileOutByteForByte) {
    const struct {
        uint32_t address, size, symtab;
    } rows[] = {
        {0x80001000, 0x736D63, 0x737D64},
        {0x80100000, 0x2000, 0x3000},
        {0x80000400, 0x2001, 0x3004},
    };
    for (const auto& [address, size, symtab] : rows) {
        SCOPED_TRACE(size);
        const Bytes image = noise(size);
        // Six symbols of 16 bytes each; the first one is all zeros.
        const uint32_t strtab = symtab + 96;
        const uint32_t shstrtab = strtab + 81;
        // The names take 33 bytes, and 2 more align the section headers: 96 + 81 + 33 + 2 = 212 is
        // a multiple of 4.
        const uint32_t sections = shstrtab + 33 + 2;

        // Every byte that is not listed is zero.
        const std::pair<uint32_t, Bytes> pieces[] = {
            {0, {0x7F, 'E', 'L', 'F', 1, 1, 1}},
            {16, words({halves(2, 8), 1, address, 52, sections, 0})},
            {40, words({halves(52, 32), halves(1, 40), halves(5, 4)})},
            {52, words({1, 0x1000, address, address, size, size, 5, 0x1000})},
            {0x1000, image},
            {symtab + 16, words({0, address, 0, halves(0x03, 1)})},
            {symtab + 32, words({1, address, 0, halves(0x10, 1)})},
            {symtab + 48, words({9, size, 0, halves(0x10, 0xFFF1)})},
            {symtab + 64, words({33, address, 0, halves(0x10, 1)})},
            {symtab + 80, words({58, address + size, 0, halves(0x10, 1)})},
            {strtab, bytes_of("\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0"
                              "_binary_loader_bin_end"s)},
            {shstrtab, bytes_of("\0.symtab\0.strtab\0.shstrtab\0.text"s)},
            {sections + 40, words({27, 1, 6, address, 0x1000, size, 0, 0, 1, 0})},
            {sections + 80, words({1, 2, 0, 0, symtab, 96, 3, 2, 4, 16})},
            {sections + 120, words({9, 3, 0, 0, strtab, 81, 0, 0, 1, 0})},
            {sections + 160, words({17, 3, 0, 0, shstrtab, 33, 0, 0, 1, 0})},
        };
        // Five section headers of 40 bytes end the file. The zero fill supplies the empty first
        // one and the final NUL of both name tables.
        Bytes expected(sections + 200);
        for (const auto& [offset, bytes] : pieces) {
            std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
        }

        const Bytes file = wrap_in_elf(image, address);
        ASSERT_EQ(file.size(), expected.size());
        EXPECT_TRUE(file == expected)
            << "first difference at " << std::ranges::mismatch(file, expected).in1 - file.begin();
    }
}

}  // namespace
