// Cache maintenance by address. The operation codes are shared with the entry.
#pragma once

#define HIT_INVALIDATE_I 0x10
#define HIT_WRITEBACK_INV_D 0x15

#ifdef __cplusplus
#include <stdint.h>

// Makes freshly stored code visible to instruction fetch, partial lines at either end included.
// The length is at least 1. No sync follows.
void cache_flush_range(uint32_t start, uint32_t length);
#endif
