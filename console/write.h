// The formatter's output routine.
#pragma once

#include <stdint.h>

// Sends count bytes, with a carriage return after each line feed. A lone NUL is the formatter's
// end mark and is not sent. The context is not used.
void console_write(uint32_t context, const char* s, int32_t count);
