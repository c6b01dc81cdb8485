// The simulated board's boot loader. It leaves RAM and the caches coherent, as a real one must.
#pragma once

#include "sim/board.h"

namespace sim {

// Loads an ELF executable by its program headers and jumps to its entry.
Record boot_elf(Ram& ram, const Bytes& file, const Options& options = {});

// Puts a raw image at an address and jumps to its first byte.
Record boot_raw(Ram& ram, const Bytes& image, uint32_t address, const Options& options = {});

}  // namespace sim
