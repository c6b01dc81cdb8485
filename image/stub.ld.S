/* Lays the stub out as image/layout.h draws it, and fails the link if it came out otherwise. */
#include "image/layout.h"

OUTPUT_ARCH(mips)
ENTRY(startup)

SECTIONS
{
    . = STUB_LINK_ADDR;

    .text : {
        KEEP(*(.text.startup_entry))
        *(.text .text.*)
    }

    .rodata : { *(.rodata .rodata.*) }

    .payload ALIGN(WORD_SIZE) : {
        PAYLOAD_START = .;
        KEEP(*(.payload))
        PAYLOAD_END = .;
    }

    /* The raw image ends here. Nothing below takes a byte of it. */

    .globals ALIGN(CACHE_LINE_SIZE) + RESERVE_SIZE (NOLOAD) : {
        GLOBALS_START = .;
        *(.bss.payload_remaining)
        *(.bss.payload_cursor)
        *(.bss.lzma_params)
        *(.bss.kernel_size)
        *(.bss.kernel_load_addr)
        GLOBALS_END = .;
    }

    STACK_TOP = GLOBALS_END + STACK_SIZE;
    INITIAL_STACK_POINTER = STACK_TOP - ARGUMENT_AREA_SIZE;

    /* Gathered only so that the checks below can name them. */
    .other_data : { *(.data .data.* .sdata* .bss .bss.* .sbss* COMMON) }
    .constructors : { KEEP(*(.init_array* .fini_array* .ctors* .dtors*)) }
    .got : { *(.got) }

    /DISCARD/ : { *(.MIPS.abiflags .reginfo .pdr .note.* .comment .eh_frame) }
}

ASSERT(startup == STUB_LINK_ADDR,
       "startup must be the image's first byte: keep it first in .text.startup_entry")
ASSERT(STUB_LINK_ADDR % CACHE_LINE_SIZE == 0 && GLOBALS_START % CACHE_LINE_SIZE == 0,
       "startup flushes whole lines: keep STUB_LINK_ADDR and RESERVE_SIZE multiples of a line")
ASSERT(KERNEL_LOAD_ADDR < STUB_LINK_ADDR,
       "the kernel would overwrite the stub: put STUB_LINK_ADDR above KERNEL_LOAD_ADDR")
ASSERT(GLOBALS_END - GLOBALS_START == GLOBALS_SIZE,
       "the globals are not eight words: check their types, and compile with -fdata-sections")
ASSERT(payload_remaining == GLOBALS_START && payload_cursor == GLOBALS_START + WORD_SIZE &&
       lzma_params == GLOBALS_START + 2 * WORD_SIZE &&
       kernel_size == GLOBALS_END - 2 * WORD_SIZE && kernel_load_addr == GLOBALS_END - WORD_SIZE,
       "the globals are out of order: list them in .globals as this check has them")
ASSERT(SIZEOF(.other_data) == 0,
       "nothing sets up writable data beyond the eight globals: make the variable const or local")
ASSERT(SIZEOF(.constructors) == 0,
       "nothing runs constructors or destructors: make the object constexpr")
ASSERT(SIZEOF(.got) == 0,
       "nothing sets up a global offset table: compile with -fno-pic -mno-abicalls")
