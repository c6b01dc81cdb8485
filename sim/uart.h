// A 16550 that allows just what a polite polling driver does: read the line status and, once the
// transmitter is empty, write a character.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

class Uart {
public:
    // Offsets count from the first register; widths are in bytes.
    uint32_t read(uint32_t offset, unsigned width);
    void write(uint32_t offset, unsigned width, uint32_t value);

    bool busy() const { return busy_polls_ > 0; }
    const std::string& sent() const { return sent_; }

private:
    static constexpr unsigned POLLS_PER_CHARACTER = 3;

    unsigned busy_polls_ = POLLS_PER_CHARACTER;  // the boot loader's last character is still going
    std::string sent_;
};

}  // namespace sim
