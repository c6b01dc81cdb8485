// The few instructions that the board watches for. Unicorn executes them all.
#pragma once

#include <cstdint>

namespace sim {

struct Instruction {
    static constexpr uint32_t EHB = 0x000000C0;
    static constexpr uint32_t BRANCH_TO_SELF = 0x1000FFFF;
    static constexpr uint32_t SP = 29;

    uint32_t word;

    uint32_t opcode() const { return word >> 26; }
    uint32_t rs() const { return word >> 21 & 31; }
    uint32_t rt() const { return word >> 16 & 31; }
    uint32_t rd() const { return word >> 11 & 31; }
    uint32_t select() const { return word & 7; }
    int32_t immediate() const { return static_cast<int16_t>(word); }

    bool is_sync() const { return (word & ~0x7C0u) == 0x0F; }  // of any type
    bool is_cache() const { return opcode() == 0x2F; }
    bool is_store() const { return opcode() >> 3 == 5 && !is_cache(); }
    bool is_cop0() const { return opcode() == 0x10; }
    bool is_mfc0() const { return is_cop0() && rs() == 0; }
    bool is_mtc0() const { return is_cop0() && rs() == 4; }
    bool adds_to_sp() const { return opcode() == 0x09 && rs() == SP && rt() == SP; }
};

}  // namespace sim
