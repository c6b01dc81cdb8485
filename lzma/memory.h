// Where the decoder writes. The host tests link their own two functions in place of the board's.
#pragma once

#include <stdint.h>

// Room for kernel_size bytes.
uint8_t* kernel_buffer();

// Room for prob_count() counters.
uint32_t* prob_area();
