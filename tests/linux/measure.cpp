// measure FOLDER STREAM KERNEL: boots the image that was built in the folder, checks that it
// unpacks to the kernel, and prints its figures beside their targets. They are counts, and so the
// same on any machine.

#include <cstdio>

#include "image/text.h"
#include "sim/boot_loader.h"

namespace {

// The targets are upper limits, and a value equal to its target still meets it.
constexpr double INSTRUCTIONS_PER_BYTE_TARGET = 66;
constexpr uint32_t STUB_TARGET = 8'192;
constexpr uint32_t STACK_TARGET = 464;
constexpr uint32_t IMAGE_TARGET = 4'835'000;

void print_row(const char* figure, const std::string& value, const std::string& target,
               const char* verdict) {
    std::printf("%-30s %10s %10s  %s\n", figure, value.c_str(), target.c_str(), verdict);
}

// The verdict uses the value before rounding, so 66.004 is printed as 66.00 and still counts as
// MISSED.
void print_figure(const char* figure, double value, double target, bool fractional = false) {
    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%.2f", value);
    print_row(figure, fractional ? decimal : grouped(value), grouped(target),
              value <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 4) {
        throw std::invalid_argument("usage: measure folder stream kernel");
    }
    const std::string folder = argv[1];
    const Bytes kernel = read_file(argv[3]);
    const size_t image_size = read_file(folder + "/loader.bin").size();
    // The stream must be the one inside the image, because the stub's size is found by subtracting
    // the two. The subtraction is unsigned and would wrap if the stream were longer.
    const size_t stream_size = read_file(argv[2]).size();

    sim::Ram ram;
    const sim::Record record = sim::boot_elf(ram, read_file(folder + "/loader.elf"));
    // A run that ends in another way has no meaningful figures, so it is reported with its console
    // text in place of the table.
    if (record.ending != sim::Ending::KERNEL_ENTERED) {
        throw std::runtime_error(record.describe_ending() + "; the console:" + record.console);
    }
    // The comparison comes before the printing, so that figures appear only for a kernel that was
    // restored correctly.
    if (ram.read(KERNEL_LOAD_ADDR, kernel.size()) != kernel) {
        throw std::runtime_error("the unpacked kernel differs from the original");
    }

    std::printf("\nAll %s bytes unpacked correctly, in %s instructions.\n\n",
                grouped(kernel.size()).c_str(), grouped(record.instructions).c_str());
    print_row("figure", "measured", "at most", "target");
    print_figure("instructions per kernel byte", double(record.instructions) / kernel.size(),
                 INSTRUCTIONS_PER_BYTE_TARGET, true);
    print_figure("stub, bytes", image_size - stream_size, STUB_TARGET);
    print_figure("deepest stack, bytes", record.sp - record.lowest_sp, STACK_TARGET);
    print_figure("raw image, bytes", image_size, IMAGE_TARGET);
    // A missed target shows only in the table. The exit code is 1 for errors alone.
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
}
