/* The loader jumps to KERNEL_LOAD_ADDR, so kernel_entry has to come first. */
#include "image/layout.h"

ENTRY(kernel_entry)

SECTIONS
{
    . = KERNEL_LOAD_ADDR;
    .text : { *(.entry) *(.text .text.*) *(.rodata .rodata.*) }
    /DISCARD/ : { *(*) }
}
