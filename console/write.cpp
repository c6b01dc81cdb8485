#include "console/write.h"

#include "console/serial.h"

void console_write(uint32_t /*context*/, const char* s, int32_t count) {
    if (count == 1 && s[0] == '\0') {
        return;
    }
    for (; count > 0; --count, ++s) {
        serial_putc(static_cast<int8_t>(*s));
        if (*s == '\n') {
            serial_putc('\r');
        }
    }
}
