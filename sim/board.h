// The simulated board: a MIPS 24Kc from the Unicorn engine, with our own RAM, serial port and
// caches round it. It is stricter than hardware, and keeps a record of what the program did.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "image/layout.h"
#include "sim/ram.h"

namespace sim {

using Arguments = std::array<uint32_t, 4>;  // a0 to a3

// An instruction whose effect is not in a general register or in memory.
struct Event {
    enum Kind { CP0_WRITE, EHB, SYNC, WRITEBACK_INV_D, INVALIDATE_I };

    Kind kind;
    uint32_t where = 0;  // the coprocessor register, or the address of the cache operation
    uint32_t value = 0;  // written to the coprocessor register

    bool operator==(const Event&) const = default;
};

enum class Ending { KERNEL_ENTERED, HALTED, FAULT, INSTRUCTION_LIMIT };

struct Options {
    uint32_t kernel_entry = KERNEL_LOAD_ADDR;
    uint32_t uart_base = UART_BASE;
    Arguments arguments = {};
    uint32_t status = 0;
    bool run_kernel = false;  // go on past the kernel's first instruction
    uint64_t instruction_limit = 4'000'000'000;
};

struct Record {
    Ending ending;
    std::string fault;  // what went wrong, if that is the ending
    bool reached_kernel = false;
    std::string console;
    std::vector<Event> events;
    uint64_t instructions = 0;
    uint32_t lowest_sp = UINT32_MAX;

    // The processor when the run ended.
    Arguments arguments;
    uint32_t sp;
    uint32_t status;

    std::string describe_ending() const;
};

// Starts the processor at entry, and runs it to one of the endings.
Record run(Ram& ram, uint32_t entry, const Options& options);

}  // namespace sim
