/* A raw kernel: built to run at KERNEL_LOAD_ADDR, and entered at its first byte. */
#include "image/layout.h"

ENTRY(kernel_entry)

SECTIONS
{
    . = KERNEL_LOAD_ADDR;
    .text : { *(.entry) *(.text .text.*) *(.rodata .rodata.*) }
    /DISCARD/ : { *(*) }
}
