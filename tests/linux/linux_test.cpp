// The loader between two things that we did not write: QEMU's Malta board and Debian's kernel.

#include <gtest/gtest.h>

#include "tests/support/build.h"

namespace {

TEST(Linux, BootsBehindTheLoaderAndReceivesItsCommandLine) {
    const Workshop workshop("linux");
    workshop.must_make("KERNEL_LOAD_ADDR=0x80100000 UART_BASE=0xB80003F8 KERNEL=" +
                       prepared("linux-malta.bin"));

    // Linux finds no root file system, panics and reboots, which ends QEMU.
    const std::string command_line = "console=ttyS0 panic=-1 quorvel.token=5e1f4a11";
    const Outcome qemu =
        shell("timeout 90 qemu-system-mipsel -M malta -m 256 -display none -vga none -nic none "
              "-monitor none -no-reboot -serial stdio -kernel " +
              workshop.output_path("loader.elf") + " -append " + shell_word(command_line));

    const std::string milestones[] = {
        "Quorvel kernel loader for MIPS based SoC", "done!",
        "Starting kernel at 80100000...",           "Linux version",
        "Kernel command line: " + command_line,
    };
    size_t position = 0;
    for (const std::string& milestone : milestones) {
        position = qemu.output.find(milestone, position);
        ASSERT_NE(position, std::string::npos) << "no \"" << milestone << "\" in:\n" << qemu.output;
    }
    EXPECT_TRUE(qemu.ok) << "QEMU failed or timed out:\n" << qemu.output;
}

}  // namespace
