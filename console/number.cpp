#include "console/number.h"

namespace {

char digit_character(uint32_t digit, bool upper_case) {
    const char ten = upper_case ? 'A' : 'a';
    return static_cast<char>(digit < 10 ? '0' + digit : ten + (digit - 10));
}

void reverse(char* first, char* last) {
    for (; first < last; ++first, --last) {
        const char held = *first;
        *first = *last;
        *last = held;
    }
}

}  // namespace

// Division yields the last digit first, so the text is built backwards and then turned round.
int32_t lp_FormatNumber(char* buffer, uint32_t value, uint32_t base, bool negative, int32_t width,
                        bool left_justify, char pad, bool upper_case) {
    int32_t length = 0;
    do {
        buffer[length++] = digit_character(value % base, upper_case);
        value /= base;
    } while (value != 0);

    if (negative) {
        // Zeros go between the sign and the digits; any other padding goes outside both.
        while (pad == '0' && !left_justify && length + 1 < width) {
            buffer[length++] = '0';
        }
        buffer[length++] = '-';
    }

    const int32_t unpadded = length;
    while (length < width) {
        buffer[length++] = left_justify ? ' ' : pad;
    }

    // Padding that is not turned round stays on the right.
    reverse(buffer, buffer + (left_justify ? unpadded : length) - 1);
    return length;
}
