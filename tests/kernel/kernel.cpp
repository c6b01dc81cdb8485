// A tiny kernel. It proves that it runs, shows what it was given, and halts.

#include <stdint.h>

#include "console/print.h"

extern "C" [[noreturn, gnu::section(".entry")]] void kernel_entry(uint32_t a0, uint32_t a1,
                                                                  uint32_t a2, uint32_t a3) {
    console_printf("Hello from the %s kernel!\n", "demo");
    console_printf("a0=%08x a1=%08x a2=%08x a3=%08x\n", a0, a1, a2, a3);
    for (;;) {
        asm volatile("");
    }
}
