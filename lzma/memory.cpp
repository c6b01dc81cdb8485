/*
 * Gives the decoder the board's fixed addresses for output and counters.
 */
#include "lzma/memory.h"

#include "image/layout.h"

uint8_t* kernel_buffer() {
    return reinterpret_cast<uint8_t*>(KERNEL_LOAD_ADDR);
}

uint32_t* prob_area() {
    return STACK_TOP;
}
