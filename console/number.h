// One number as text.
#pragma once

#include <stdint.h>

// Writes value in base 2, 8, 10 or 16 into a field of at least width characters, and returns the
// field's length. No NUL follows. The pad only ever goes on the left; the right gets spaces.
// The buffer must hold the field: width characters, or up to 33 if that is more.
int32_t lp_FormatNumber(char* buffer, uint32_t value, uint32_t base, bool negative, int32_t width,
                        bool left_justify, char pad, bool upper_case);
