/*
 * Runs a program on an emulated MIPS board and records what it did and how it ended. Unicorn
 * executes the code; a hook before each instruction checks the fetch against the cache model and
 * notes what matters, while serial port accesses go to the UART model. A Fault thrown in a
 * callback is caught there and becomes the run's ending. The first ending counts: it sets a flag,
 * saves registers and asks the engine to stop, and later callbacks only repeat that request. A
 * Board serves for one run, as its record is moved out.
 */
#include "sim/board.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/text.h"
#include "sim/caches.h"
#include "sim/fault.h"
#include "sim/instruction.h"
#include "sim/uart.h"

namespace sim {
namespace {

constexpr uint32_t PAGE_SIZE = 0x1000;
constexpr uint32_t GENERAL_REGISTERS = 32;
// The low two bits of a cache operation choose the cache, 0 for instructions and 1 for data, and
// the three above them the action: 0x15 is action 5 on cache 1.
constexpr uint32_t OP_HIT_INVALIDATE_I = 0x10;
constexpr uint32_t OP_HIT_WRITEBACK_INV_D = 0x15;

// For calls outside the callbacks, where an exception may unwind.
void check(uc_err error) {
    if (error != UC_ERR_OK) {
        throw std::runtime_error(std::string("unicorn: ") + uc_strerror(error));
    }
}

struct CloseEngine {
    void operator()(uc_engine* engine) const { uc_close(engine); }
};

// One run of the board.
class Board {
public:
    Board(Ram& ram, const Options& options)
        : options_(options), ram_(ram.span(KSEG0_BASE, RAM_SIZE).data()) {
        uc_engine* engine = nullptr;
        check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &engine));
        // Owned from here on, so that a check that throws further down still closes the engine.
        engine_.reset(engine);
        check(uc_ctl_set_cpu_model(engine, UC_CPU_MIPS32_24KC));
        // The engine works on this memory itself and not on a copy, so step can read instructions
        // straight from ram_.
        check(uc_mem_map_ptr(engine, 0, RAM_SIZE, UC_PROT_ALL, ram_));
        // The physical page in which the port begins. Two pages are mapped because the base may
        // lie inside one: from 0x500 into a page, PAGE_SIZE bytes reach to 0x14FF.
        const uint32_t port_page = (options.uart_base - KSEG1_BASE) / PAGE_SIZE * PAGE_SIZE;
        check(
            uc_mmio_map(engine, port_page, 2 * PAGE_SIZE, on_port_read, this, on_port_write, this));
        uc_hook hook;
        check(uc_hook_add(engine, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_instruction),
                          this, 1, 0));  // a range that ends before it begins means everywhere
    }

    Record run(uint32_t entry) {
        // Register 0 is left out, as it is hardwired to 0. The others carry their number, so
        // register 8 starts as 0xDEAD0801 and can be recognized if it is used before it is set.
        for (uint32_t number = 1; number < GENERAL_REGISTERS; ++number) {
            set(UC_MIPS_REG_0 + number, 0xDEAD0001 + (number << 8));  // no use as an address
        }
        // Must follow the loop above, which fills the argument registers too.
        for (size_t i = 0; i < options_.arguments.size(); ++i) {
            set(UC_MIPS_REG_A0 + i, options_.arguments[i]);
        }
        set(UC_MIPS_REG_CP0_STATUS, options_.status);

        // Address 0 is where the engine stops by itself; the last two zeros mean no limit on time
        // or count. A return without an ending is thus that jump or an error of Unicorn's.
        const uc_err error = uc_emu_start(engine_.get(), entry, 0, 0, 0);
        if (!ended_) {
            fail(error == UC_ERR_OK ? "jump to address 0" : uc_strerror(error));
        }
        record_.console = uart_.sent();
        return std::move(record_);
    }

private:
    // Unicorn's callbacks. A Fault must not unwind through its C code.

    static void on_instruction(uc_engine*, uint64_t pc, uint32_t, void* self) {
        guarded(self, [&](Board& board) { board.step(pc); });
    }

    static uint64_t on_port_read(uc_engine*, uint64_t, unsigned width, void* self) {
        uint32_t value = 0;
        guarded(self, [&](Board& board) { value = board.uart_.read(board.port_offset(), width); });
        return value;
    }

    static void on_port_write(uc_engine*, uint64_t, unsigned width, uint64_t value, void* self) {
        guarded(self, [&](Board& board) { board.uart_.write(board.port_offset(), width, value); });
    }

    static void guarded(void* self, auto action) {
        Board& board = *static_cast<Board*>(self);
        // Instructions may still run after the ending, and must not change the record any more.
        if (board.ended_) [[unlikely]] {
            uc_emu_stop(board.engine_.get());  // Unicorn ignores a stop in a delay slot
            return;
        }
        try {
            action(board);
        } catch (const Fault& fault) {
            board.fail(fault.what());
        }
    }

    // Called before each instruction executes.
    void step(uint32_t pc) {
        // Set before anything can throw, since fail puts it into its message.
        pc_ = pc;
        const uint32_t physical = in_ram("fetch", pc);
        if (!caches_.can_fetch(physical)) {
            throw Fault("fetch from a line that was not written back and invalidated");
        }
        // The image may itself be loaded at the kernel's address; its entry is not a hand-off.
        if (pc == options_.kernel_entry && record_.instructions > 0) {
            record_.reached_kernel = true;
            if (!options_.run_kernel) {
                return end_idle(Ending::KERNEL_ENTERED);
            }
        }
        // Tested before counting: with a limit of 5, five instructions are counted and the sixth
        // step ends the run. Entering the kernel on that step still counts as entering it, as that
        // test comes first.
        if (record_.instructions == options_.instruction_limit) {
            return end(Ending::INSTRUCTION_LIMIT);
        }
        ++record_.instructions;

        // Kept beyond this call: if the instruction goes on to access the port, port_offset works
        // out the address from it.
        std::memcpy(&current_.word, ram_ + physical, sizeof current_.word);
        observe(current_);
    }

    void observe(Instruction instruction) {
        if (instruction.is_store()) {
            store(address_of(instruction));
        } else if (instruction.is_cache()) {
            cache_operation(instruction.rt(), address_of(instruction));
        } else if (instruction.is_cop0()) {
            coprocessor_operation(instruction);
        } else if (instruction.adds_to_sp()) {
            // The instruction has not run yet, so sp still holds the old value and the new one has
            // to be computed.
            record_.lowest_sp = std::min(record_.lowest_sp, address_of(instruction));
        } else if (instruction.is_sync()) {
            record_.events.push_back({Event::SYNC});
        } else if (instruction.word == Instruction::EHB) {
            record_.events.push_back({Event::EHB});
        } else if (instruction.word == Instruction::BRANCH_TO_SELF) {
            end_idle(Ending::HALTED);
        }
    }

    void store(uint32_t address) {
        // One unsigned comparison covers both ends, as an address below uart_base wraps round to a
        // huge number. Port stores skip the cache model; on_port_write handles them.
        if (address - options_.uart_base >= PAGE_SIZE) {
            caches_.store(in_ram("store", address));
        }
    }

    void cache_operation(uint32_t operation, uint32_t address) {
        const uint32_t physical = in_ram("cache operation", address);
        if (operation == OP_HIT_WRITEBACK_INV_D) {
            caches_.write_back(physical);
            record_.events.push_back({Event::WRITEBACK_INV_D, address});
        } else if (operation == OP_HIT_INVALIDATE_I) {
            caches_.invalidate(physical);
            record_.events.push_back({Event::INVALIDATE_I, address});
        } else {
            throw Fault("unknown cache operation " + hex(operation));
        }
    }

    void coprocessor_operation(Instruction instruction) {
        // Only writes to select 0 are noted, with the value about to be written. Reads pass
        // without an event, and a write to any other select is a fault.
        if (instruction.is_mtc0() && instruction.select() == 0) {
            record_.events.push_back(
                {Event::CP0_WRITE, instruction.rd(), get(UC_MIPS_REG_0 + instruction.rt())});
        } else if (!instruction.is_mfc0()) {
            throw Fault("unknown coprocessor 0 instruction " + hex(instruction.word));
        }
    }

    // The orderly endings, which must leave nothing half sent.
    void end_idle(Ending ending) {
        // Throwing here leaves the run unended, so guarded records a fault in place of the orderly
        // ending.
        if (uart_.busy() && !uart_.sent().empty()) {
            throw Fault("the last character has not left the serial port");
        }
        end(ending);
    }

    void fail(const std::string& why) {
        record_.fault = why + " (pc " + hex(pc_) + ")";
        end(Ending::FAULT);
    }

    void end(Ending ending) {
        ended_ = true;
        record_.ending = ending;
        // At a hand-off these are the values that the kernel receives, as its first instruction
        // has not run yet.
        for (size_t i = 0; i < record_.arguments.size(); ++i) {
            record_.arguments[i] = get(UC_MIPS_REG_A0 + i);
        }
        record_.sp = get(UC_MIPS_REG_SP);
        record_.status = get(UC_MIPS_REG_CP0_STATUS);
        uc_emu_stop(engine_.get());
    }

    // Valid only until the instruction has executed, since a load may overwrite its own base
    // register.
    uint32_t address_of(Instruction instruction) const {
        return get(UC_MIPS_REG_0 + instruction.rs()) + instruction.immediate();
    }

    // From the address that the program used: Unicorn's own offset would hide a cached access.
    uint32_t port_offset() const {
        const uint32_t address = address_of(current_);
        // KSEG1 is the uncached window. KSEG0 below it reaches the same physical addresses, but
        // through the cache.
        if (address < KSEG1_BASE) {
            throw Fault("cached access to the serial port, at " + hex(address));
        }
        return address - options_.uart_base;
    }

    uint32_t get(int name) const {
        uint32_t value = 0;
        uc_reg_read(engine_.get(), name, &value);
        return value;
    }

    void set(int name, uint32_t value) { check(uc_reg_write(engine_.get(), name, &value)); }

    const Options options_;
    // Borrowed from the caller's Ram, which must outlive the board.
    uint8_t* const ram_;
    std::unique_ptr<uc_engine, CloseEngine> engine_;
    Caches caches_{RAM_SIZE};
    Uart uart_;
    Record record_;
    uint32_t pc_ = 0;
    Instruction current_{};
    bool ended_ = false;
};

}  // namespace

std::string Record::describe_ending() const {
    switch (ending) {
    case Ending::KERNEL_ENTERED:
        return "kernel entered";
    case Ending::HALTED:
        return "halted";
    case Ending::INSTRUCTION_LIMIT:
        return "still running";
    case Ending::FAULT:
        break;
    }
    // The one ending with a text of its own, which fail has put together with the pc.
    return "fault: " + fault;
}

// Each call gets a fresh board, with new caches, port and record. The memory is the caller's and
// keeps what the program wrote.
Record run(Ram& ram, uint32_t entry, const Options& options) {
    return Board(ram, options).run(entry);
}

}  // namespace sim
