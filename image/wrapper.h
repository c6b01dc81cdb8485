// The delivered file: the raw image in the least ELF that a boot loader will take.
#pragma once

#include "image/bytes.h"

// An executable whose one segment puts the image at the address, and which is entered there.
Bytes wrap_in_elf(const Bytes& image, uint32_t address);
