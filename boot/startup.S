// startup: the image's first byte, and the only code that runs where the boot loader put it.
//
// In:       a0-a3, the boot arguments. Kernel mode; RAM, caches and serial port set up; no stack.
//           The image lies on a word boundary, either at STUB_LINK_ADDR or far enough from it
//           that the copy's source and destination do not overlap.
// Out:      a jump to boot_main at its link address, with a0-a3 untouched, interrupts off, the
//           globals zeroed and sp at INITIAL_STACK_POINTER. Never returns.
// Clobbers: t0-t3, ra.
//
// Until that jump every branch is relative and every absolute address names the destination.
// An instruction indented by one more space sits in a branch's delay slot.

#include "boot/cache.h"
#include "image/layout.h"

#define CP0_COUNT   $9
#define CP0_COMPARE $11
#define CP0_STATUS  $12
#define CP0_CAUSE   $13
#define CP0_WATCHLO $18
#define CP0_WATCHHI $19

#define STATUS_IE   0x00000001
#define STATUS_EXL  0x00000002
#define STATUS_ERL  0x00000004
#define STATUS_KSU  0x00000018
#define STATUS_CU0  0x10000000
#define STATUS_MODE (STATUS_KSU | STATUS_ERL | STATUS_EXL | STATUS_IE)

#define scratch     $t0
#define source      $t1
#define cursor      $t2
#define limit       $t3

    .set    noreorder
    .set    noat
    .section .text.startup_entry, "ax"
    .globl  startup
    .ent    startup
startup:
    // There are no exception handlers, so nothing may fire: no watchpoint that the boot loader
    // left armed, no interrupt. Status keeps every bit that we have no opinion on.
    mtc0    $zero, CP0_WATCHLO
    mtc0    $zero, CP0_WATCHHI
    mtc0    $zero, CP0_CAUSE
    mfc0    scratch, CP0_STATUS
    li      $t1, STATUS_CU0 | STATUS_MODE
    or      scratch, $t1
    xori    scratch, STATUS_MODE
    mtc0    scratch, CP0_STATUS
    ehb

    // Only now, with interrupts known to be off, may Count and Compare meet.
    mtc0    $zero, CP0_COUNT
    mtc0    $zero, CP0_COMPARE
    ehb

    // Where are we? The linker knows where .Lhere should be; bal tells where it is.
    la      scratch, .Lhere
    bal     .Lhere
     nop
.Lhere:
    subu    scratch, $ra, scratch
    beqz    scratch, .Lin_place
     nop

    // The kernel may be unpacked over the place where we stand, so move out of its way.
    li      cursor, STUB_LINK_ADDR
    la      limit, GLOBALS_START
    addu    source, cursor, scratch
.Lcopy_word:
    lw      scratch, 0(source)
    addiu   source, WORD_SIZE
    addiu   cursor, WORD_SIZE
    bne     cursor, limit, .Lcopy_word
     sw     scratch, -WORD_SIZE(cursor)

    // The copy sits in the data cache, where instruction fetch does not look. This is the walk of
    // cache_flush_range, which we cannot call: it is part of the copy.
    li      cursor, STUB_LINK_ADDR
.Lflush_line:
    cache   HIT_WRITEBACK_INV_D, 0(cursor)
    cache   HIT_INVALIDATE_I, 0(cursor)
    addiu   cursor, CACHE_LINE_SIZE
    bne     cursor, limit, .Lflush_line
     nop
    sync

.Lin_place:
    // All that C++ needs: zeroed globals and a stack.
    la      cursor, GLOBALS_START
    la      limit, GLOBALS_END
.Lclear_word:
    addiu   cursor, WORD_SIZE
    bne     cursor, limit, .Lclear_word
     sw     $zero, -WORD_SIZE(cursor)
    la      $sp, INITIAL_STACK_POINTER

    // Through a register, because j cannot leave the 256 MiB region that it runs in.
    la      scratch, boot_main
    jr      scratch
     nop
    .end    startup
