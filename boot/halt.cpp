#include "boot/halt.h"

#include "console/print.h"

void halt_system() {
    console_printf("\nSystem halted!\n");
    for (;;) {
        asm volatile("");  // C++ lets the compiler drop a loop that does nothing
    }
}
