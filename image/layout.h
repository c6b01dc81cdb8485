// The memory map: the one source for C++, the entry, the linker script and the host tools.
//
//   KERNEL_LOAD_ADDR   the kernel, once unpacked
//   STUB_LINK_ADDR     the stub's code and messages    -+ the raw   -+
//   PAYLOAD_START      the LZMA stream                 -+ image      | what startup copies
//   PAYLOAD_END        the reserve                                  -+
//   GLOBALS_START      eight zeroed words
//   GLOBALS_END        the stack
//   STACK_TOP          the decoder's probability counters
#pragma once

// The board. A make variable of the same name overrides each of these.
#ifndef KERNEL_LOAD_ADDR
#define KERNEL_LOAD_ADDR 0x80001000
#endif
#ifndef STUB_LINK_ADDR
#define STUB_LINK_ADDR 0x82000000
#endif
#ifndef UART_BASE
#define UART_BASE 0xBE000C00
#endif

// The processor. KSEG0 and KSEG1 are its cached and uncached views of the same low memory.
#define KSEG0_BASE 0x80000000
#define KSEG1_BASE 0xA0000000
#define KSEG_SIZE 0x20000000
#define WORD_SIZE 4
#define CACHE_LINE_SIZE 32

// The stub.
#define RESERVE_SIZE 0x80000
#define GLOBALS_SIZE (8 * WORD_SIZE)
#define STACK_SIZE 0x2000
#define ARGUMENT_AREA_SIZE (4 * WORD_SIZE)  // an o32 caller leaves this above the stack pointer

#ifdef __cplusplus
#include <stdint.h>

// Addresses that follow from the stream's length, and so come from the linker script.
extern "C" {
extern const uint8_t PAYLOAD_START[];
extern const uint8_t PAYLOAD_END[];
extern uint32_t INITIAL_STACK_POINTER[];
extern uint32_t STACK_TOP[];
}

// A kernel holds at least one byte, and at most the room up to the running stub.
constexpr bool kernel_fits(uint64_t size, uint32_t room = STUB_LINK_ADDR - KERNEL_LOAD_ADDR) {
    return size >= 1 && size <= room;
}
#endif
