// The driver: one boot, from the banner to the kernel's first instruction.

#include <stdint.h>

#include "boot/cache.h"
#include "boot/halt.h"
#include "console/print.h"
#include "image/layout.h"
#include "lzma/header.h"
#include "lzma/unpack.h"

uint32_t kernel_load_addr;

namespace {

// What the boot loader has to tell the kernel. We only carry it.
struct BootArgs {
    uint32_t a0, a1, a2, a3;
};

// Jumps to the kernel as startup jumped to us: the same arguments, the same stack pointer and no
// way back. C++ cannot promise a tail call, so the jump is spelled out.
[[noreturn]] void enter_kernel(uint32_t entry, const volatile BootArgs& args) {
    register uint32_t a0 asm("$4") = args.a0;
    register uint32_t a1 asm("$5") = args.a1;
    register uint32_t a2 asm("$6") = args.a2;
    register uint32_t a3 asm("$7") = args.a3;
    asm volatile("move $sp, %0\n\tjr %1"
                 :
                 : "r"(INITIAL_STACK_POINTER), "r"(entry), "r"(a0), "r"(a1), "r"(a2), "r"(a3)
                 : "memory");
    __builtin_unreachable();
}

}  // namespace

// Entered by a jump from startup, with the globals zeroed and interrupts off.
extern "C" [[noreturn]] void boot_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
    // Volatile pins the copy in this frame. Left to itself, the compiler may park the arguments
    // in the 16 bytes above it, which the stub promises not to write.
    const volatile BootArgs boot_args{a0, a1, a2, a3};

    console_printf("\n\nQuorvel kernel loader for MIPS based SoC\n");
    console_printf("Self-relocating LZMA boot stub\n");

    kernel_load_addr = KERNEL_LOAD_ADDR;
    payload_cursor = PAYLOAD_START;
    payload_remaining = PAYLOAD_END - PAYLOAD_START;

    // The decoder and the flush take the size on trust: too large a one would overwrite the
    // running stub, and zero would send the flush round the address space.
    if (!lzma_read_header() || !kernel_fits(kernel_size)) {
        console_printf("Incorrect LZMA stream properties!\n");
        halt_system();
    }

    console_printf("Decompressing kernel... ");
    if (lzma_unpack() != LZMA_OK) {
        console_printf("failed, ");
        console_printf("data error!\n");
        halt_system();
    }
    console_printf("done!\n");

    const uint32_t entry = kernel_load_addr;
    cache_flush_range(entry, kernel_size);
    console_printf("Starting kernel at %08x...\n\n", entry);
    enter_kernel(entry, boot_args);
}
