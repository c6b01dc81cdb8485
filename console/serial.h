// The serial port, and the console's only contact with hardware.
#pragma once

#include <stdint.h>

// Sends the low 8 bits of c, and returns once they have left the port.
void serial_putc(int32_t c);
