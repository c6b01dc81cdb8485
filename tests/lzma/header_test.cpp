#include "lzma/header.h"

#include <gtest/gtest.h>

#include <tuple>

#include "image/bytes.h"

namespace {

// Reads a header that has one more byte behind it.
bool read_header(uint8_t properties) {
    const Bytes stream = {properties, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x82,
                          0x03,       0xF4, 5,    6,    7,    8,    0};
    payload_cursor = stream.data();
    payload_remaining = stream.size();
    lzma_params = {{.lc = 99, .lp = 99, .pb = 99}};
    kernel_size = 0;

    const bool valid = lzma_read_header();

    // Valid or not, the whole header is taken and the size's low half is kept.
    EXPECT_EQ(payload_cursor, &stream.back());
    EXPECT_EQ(payload_remaining, 1u);
    EXPECT_EQ(kernel_size, 0xF4038201);
    return valid;
}

TEST(Header, SplitsValidPropertiesAndLeavesThemAloneOtherwise) {
    const struct {
        uint8_t byte;
        bool valid;
        uint32_t lc, lp, pb;
    } rows[] = {
        {0, true, 0, 0, 0},   {8, true, 8, 0, 0},       {9, true, 0, 1, 0},
        {44, true, 8, 4, 0},  {45, true, 0, 0, 1},      {109, true, 1, 2, 2},
        {224, true, 8, 4, 4}, {225, false, 99, 99, 99}, {255, false, 99, 99, 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(+row.byte);
        EXPECT_EQ(read_header(row.byte), row.valid);
        EXPECT_EQ(std::tie(lzma_params.lc, lzma_params.lp, lzma_params.pb),
                  std::tie(row.lc, row.lp, row.pb));
    }
}

}  // namespace
