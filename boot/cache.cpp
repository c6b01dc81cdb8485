#include "boot/cache.h"

#include "image/layout.h"

namespace {

template <int operation>
void cache_operation(uint32_t line) {
    asm volatile("cache %0, 0(%1)" : : "i"(operation), "r"(line) : "memory");
}

constexpr uint32_t line_of(uint32_t address) {
    return address - address % CACHE_LINE_SIZE;
}

}  // namespace

void cache_flush_range(uint32_t start, uint32_t length) {
    const uint32_t end = line_of(start + length - 1) + CACHE_LINE_SIZE;
    uint32_t line = line_of(start);
    do {
        cache_operation<HIT_WRITEBACK_INV_D>(line);
        cache_operation<HIT_INVALIDATE_I>(line);
        line += CACHE_LINE_SIZE;
    } while (line != end);
}
