// simboard FILE: boots a loader.elf with the default addresses, lets its kernel run until it halts,
// and shows the console. Succeeds only if the kernel was reached and nothing went wrong.

#include <cstdio>

#include "image/text.h"
#include "sim/boot_loader.h"

int main(int argc, char** argv) try {
    if (argc != 2) {
        throw std::invalid_argument("usage: simboard loader.elf");
    }
    sim::Ram ram;
    const sim::Options options{.arguments = {0x11111111, 0x22222222, 0x33333333, 0x44444444},
                               .run_kernel = true};
    sim::Record record = sim::boot_elf(ram, read_file(argv[1]), options);

    std::erase(record.console, '\r');
    std::printf("%s\n[%s after %s instructions]\n", record.console.c_str(),
                record.describe_ending().c_str(), grouped(record.instructions).c_str());
    return record.reached_kernel && record.ending == sim::Ending::HALTED ? 0 : 1;
} catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
}
