#include "sim/boot_loader.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

#include "sim/fault.h"

namespace sim {
namespace {

std::span<const uint8_t> slice(const Bytes& file, size_t offset, size_t length) {
    if (offset + length > file.size()) {
        throw Fault("the ELF file is cut short");
    }
    return std::span(file).subspan(offset, length);
}

template <typename Header>
Header header_at(const Bytes& file, size_t offset) {
    Header header;
    std::memcpy(&header, slice(file, offset, sizeof header).data(), sizeof header);
    return header;
}

}  // namespace

Record boot_elf(Ram& ram, const Bytes& file, const Options& options) {
    const auto header = header_at<Elf32_Ehdr>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS32 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_EXEC || header.e_machine != EM_MIPS) {
        throw Fault("not a 32-bit little-endian MIPS executable");
    }
    for (size_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = header_at<Elf32_Phdr>(file, header.e_phoff + i * header.e_phentsize);
        if (segment.p_type == PT_LOAD) {
            std::ranges::fill(ram.span(segment.p_paddr, segment.p_memsz), 0);
            ram.write(segment.p_paddr, slice(file, segment.p_offset, segment.p_filesz));
        }
    }
    return run(ram, header.e_entry, options);
}

Record boot_raw(Ram& ram, const Bytes& image, uint32_t address, const Options& options) {
    ram.write(address, image);
    return run(ram, address, options);
}

}  // namespace sim
