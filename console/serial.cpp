// A 16550 with its registers a word apart, used as the boot loader set it up.

#include "console/serial.h"

#include "image/layout.h"

namespace {

constexpr uint32_t UART_THR = 0x00;       // transmit holding register
constexpr uint32_t UART_LSR = 0x14;       // line status register
constexpr uint32_t UART_LSR_TEMT = 0x40;  // holding register, FIFO and shift register all empty

volatile uint32_t& uart_register(uint32_t offset) {
    return *reinterpret_cast<volatile uint32_t*>(UART_BASE + offset);
}

void wait_until_idle() {
    while ((uart_register(UART_LSR) & UART_LSR_TEMT) == 0) {
    }
}

}  // namespace

void serial_putc(int32_t c) {
    wait_until_idle();
    uart_register(UART_THR) = c;
    wait_until_idle();  // so that a kernel which resets the port cannot cut our last line short
}
