// What the user asked make for, and whether an image can be built from it.
#pragma once

#include <stdexcept>
#include <string>

#include "image/layout.h"

// Bad input. The text is one line: the input, the limit that it breaks, and what to do.
using Refusal = std::runtime_error;

struct Settings {
    std::string input;  // the file that KERNEL or STREAM names
    bool input_is_stream = false;
    uint32_t kernel_load_addr = KERNEL_LOAD_ADDR;
    uint32_t stub_link_addr = STUB_LINK_ADDR;
    uint32_t uart_base = UART_BASE;

    // Takes one NAME=value, as it was given to make.
    void assign(const std::string& assignment);

    // Refuses constants that break the layout, and an input that the stub could not boot.
    void check() const;

    uint32_t room() const { return stub_link_addr - kernel_load_addr; }
    std::string input_name() const { return (input_is_stream ? "STREAM=" : "KERNEL=") + input; }
};
