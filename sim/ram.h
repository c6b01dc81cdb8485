// The simulated board's memory.
#pragma once

#include <span>

#include "image/bytes.h"
#include "image/layout.h"
#include "image/text.h"
#include "sim/fault.h"

namespace sim {

// Covers the largest probability area behind a stub at the default address.
constexpr uint32_t RAM_SIZE = 64 << 20;

// The physical address of a KSEG0 address in RAM.
inline uint32_t in_ram(const char* access, uint32_t address) {
    if (address - KSEG0_BASE >= RAM_SIZE) [[unlikely]] {
        throw Fault(access + (" outside cached RAM, at " + hex(address)));
    }
    return address - KSEG0_BASE;
}

// RAM as KSEG0 shows it. It powers up full of noise, the same every time.
class Ram {
public:
    Ram();

    static uint8_t noise_at(uint32_t address);

    // Throws Fault if the range is not all RAM.
    std::span<uint8_t> span(uint32_t address, size_t length);

    Bytes read(uint32_t address, size_t length);
    void write(uint32_t address, std::span<const uint8_t> bytes);

private:
    Bytes bytes_;
};

}  // namespace sim
