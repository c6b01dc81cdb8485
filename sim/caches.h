// Instruction and data caches at their least helpful: the data cache never writes a line back
// unasked, and the instruction cache holds the old copy of every line until told to drop it.
#pragma once

#include <cstdint>
#include <vector>

#include "image/layout.h"

namespace sim {

// Addresses are physical, and inside RAM.
class Caches {
public:
    explicit Caches(uint32_t ram_size) : lines_(ram_size / CACHE_LINE_SIZE, Line::COHERENT) {}

    void store(uint32_t address) { line(address) = Line::DIRTY; }
    void write_back(uint32_t address) { advance(address, Line::DIRTY, Line::STALE); }
    void invalidate(uint32_t address) { advance(address, Line::STALE, Line::COHERENT); }
    bool can_fetch(uint32_t address) { return line(address) == Line::COHERENT; }

private:
    enum class Line : uint8_t {
        DIRTY,     // the new bytes are only in the data cache
        STALE,     // they are in RAM, but the instruction cache has the old ones
        COHERENT,  // a fetch gets the new bytes
    };

    Line& line(uint32_t address) { return lines_[address / CACHE_LINE_SIZE]; }

    void advance(uint32_t address, Line from, Line to) {
        if (line(address) == from) {
            line(address) = to;
        }
    }

    std::vector<Line> lines_;
};

}  // namespace sim
