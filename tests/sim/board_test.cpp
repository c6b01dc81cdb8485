// The boot tests are only as strict as the board, so here it meets programs that deserve to fail.

#include <gmock/gmock.h>

#include "sim/boot_loader.h"
#include "tests/support/samples.h"

namespace {

constexpr uint32_t PROGRAM_ADDR = 0x80400000;

// t0 points at the program and t1 at the serial port.
constexpr uint32_t PROLOGUE[] = {0x3C080000 | PROGRAM_ADDR >> 16, 0x3C090000 | UART_BASE >> 16,
                                 0x35290000 | (UART_BASE & 0xFFFF)};

constexpr uint32_t NOP = 0;
constexpr uint32_t HALT = 0x1000FFFF;         // b .
constexpr uint32_t BACK = 0x1000FFFE;         // b . - 4
constexpr uint32_t STORE_AHEAD = 0xAD000020;  // sw zero, 32(t0)
constexpr uint32_t WRITE_BACK = 0xBD150020;   // cache 0x15, 32(t0)
constexpr uint32_t INVALIDATE = 0xBD100020;   // cache 0x10, 32(t0)
constexpr uint32_t POLL = 0x8D2A0014;         // lw t2, 0x14(t1)
constexpr uint32_t SEND = 0xAD200000;         // sw zero, 0(t1)

TEST(Board, EndsEachProgramAsItDeserves) {
    const struct {
        std::vector<uint32_t> code;
        const char* ending;
    } rows[] = {
        {{STORE_AHEAD, WRITE_BACK, INVALIDATE}, "halted"},
        {{STORE_AHEAD, WRITE_BACK}, "not written back and invalidated"},
        {{STORE_AHEAD, INVALIDATE}, "not written back and invalidated"},
        {{STORE_AHEAD, INVALIDATE, WRITE_BACK}, "not written back and invalidated"},
        {{POLL, POLL, POLL, SEND, POLL, POLL, POLL}, "halted"},
        {{POLL, SEND}, "transmitter is busy"},
        {{POLL, POLL, POLL, SEND}, "has not left the serial port"},
        {{0x8D2A0000 /* lw t2, 0(t1) */}, "4-byte read at serial port offset 0x00000000"},
        {{0x912A0014 /* lbu t2, 0x14(t1) */}, "1-byte read"},
        {{0xAD20000C /* sw zero, 12(t1) */}, "4-byte write at serial port offset 0x0000000C"},
        {{0x3C099E00 /* lui t1, 0x9E00 */, POLL}, "cached access to the serial port"},
        {{0xAC000000 /* sw zero, 0(zero) */}, "store outside cached RAM"},
        {{0x0000000D /* break */}, "fault"},
        {{NOP, BACK}, "still running"},
    };
    for (const auto& row : rows) {
        std::vector<uint32_t> program(std::begin(PROLOGUE), std::end(PROLOGUE));
        program.insert(program.end(), row.code.begin(), row.code.end());
        program.resize(16, NOP);
        program.insert(program.end(), {HALT, NOP});

        sim::Ram ram;
        const sim::Record record =
            sim::boot_raw(ram, words(program), PROGRAM_ADDR, {.instruction_limit = 1000});
        EXPECT_THAT(record.describe_ending(), testing::HasSubstr(row.ending))
            << "row " << &row - rows;
    }
}

}  // namespace

// Unicorn does not free the notes that it keeps on code pages that were written to.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libunicorn";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
