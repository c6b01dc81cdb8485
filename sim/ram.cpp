#include "sim/ram.h"

#include <algorithm>

namespace sim {

Ram::Ram() : bytes_(RAM_SIZE) {
    for (uint32_t i = 0; i < RAM_SIZE; ++i) {
        bytes_[i] = noise_at(KSEG0_BASE + i);
    }
}

uint8_t Ram::noise_at(uint32_t address) {
    return address * 0x9E3779B1 >> 24 | 1;
}

std::span<uint8_t> Ram::span(uint32_t address, size_t length) {
    const uint32_t physical = in_ram("access", address);
    if (length > RAM_SIZE - physical) {
        throw Fault(grouped(length) + " bytes at " + hex(address) + " run past the end of RAM");
    }
    return std::span(bytes_).subspan(physical, length);
}

Bytes Ram::read(uint32_t address, size_t length) {
    const auto bytes = span(address, length);
    return {bytes.begin(), bytes.end()};
}

void Ram::write(uint32_t address, std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), span(address, bytes.size()).begin());
}

}  // namespace sim
