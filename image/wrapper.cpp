/*
 * Wraps a raw image in a 32-bit little-endian MIPS executable. Symbols and section headers are
 * filled in first; each section's content is then appended to the file, which completes the header
 * with its offset and size. The section table goes in last, once those values are known. The head
 * needs the offsets of both the image and that table, so its room is reserved at the start and
 * filled at the very end.
 */
#include "image/wrapper.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <span>

// The structs are copied byte for byte while the head declares ELFDATA2LSB, so a big-endian host
// would write a file that contradicts its own header.
static_assert(std::endian::native == std::endian::little, "the records are written as they lie");

namespace {

constexpr uint32_t SEGMENT_ALIGNMENT = 0x1000;
constexpr uint32_t TABLE_ALIGNMENT = 4;
// The null symbol and the section symbol come first and are local. ELF wants locals before
// globals, and the index of the first global in sh_info.
constexpr uint32_t FIRST_GLOBAL_SYMBOL = 2;

// These are indices into the section table, and also go into st_shndx, sh_link and e_shstrndx.
enum Section : uint16_t { NO_SECTION, TEXT, SYMTAB, STRTAB, SHSTRTAB, SECTION_COUNT };

// Appends a name to a string table and returns its offset.
uint32_t add_name(std::string& table, const char* name) {
    const uint32_t offset = table.size();
    table.append(name).push_back('\0');
    return offset;
}

// Appends an array to the file, behind any zeros that its alignment takes, and returns its offset.
uint32_t append(Bytes& file, const auto& array, uint32_t alignment) {
    // Rounds up to a multiple: the head's 0x54 bytes become 0x1000 at alignment 0x1000, and stay
    // 0x54 at alignment 4.
    const uint32_t offset = (file.size() + alignment - 1) / alignment * alignment;
    const auto bytes = std::as_bytes(std::span(array));
    file.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::byte*>(file.data() + offset));
    return offset;
}

// What opens the file.
struct Head {
    Elf32_Ehdr file;
    Elf32_Phdr segment;
};

// Needs the finished .text header, with offset and size set. File size and memory size are equal,
// so the loader adds no zeroed tail.
Head make_head(const Elf32_Shdr& text, uint32_t section_table_offset) {
    return {.file = {.e_ident = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2LSB,
                                 EV_CURRENT},
                     .e_type = ET_EXEC,
                     .e_machine = EM_MIPS,
                     .e_version = EV_CURRENT,
                     .e_entry = text.sh_addr,
                     .e_phoff = offsetof(Head, segment),
                     .e_shoff = section_table_offset,
                     .e_flags = 0,
                     .e_ehsize = sizeof(Elf32_Ehdr),
                     .e_phentsize = sizeof(Elf32_Phdr),
                     .e_phnum = 1,
                     .e_shentsize = sizeof(Elf32_Shdr),
                     .e_shnum = SECTION_COUNT,
                     .e_shstrndx = SHSTRTAB},
            .segment = {.p_type = PT_LOAD,
                        .p_offset = text.sh_offset,
                        .p_vaddr = text.sh_addr,
                        .p_paddr = text.sh_addr,
                        .p_filesz = text.sh_size,
                        .p_memsz = text.sh_size,
                        .p_flags = PF_R | PF_X,
                        .p_align = SEGMENT_ALIGNMENT}};
}

}  // namespace

Bytes wrap_in_elf(const Bytes& image, uint32_t address) {
    const uint32_t size = image.size();

    // Offset 0 must hold an empty name: the first two symbols leave st_name at 0.
    std::string symbol_names(1, '\0');
    const auto global = [&](const char* name, uint32_t value, uint16_t section) {
        return Elf32_Sym{.st_name = add_name(symbol_names, name),
                         .st_value = value,
                         .st_info = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE),
                         .st_shndx = section};
    };
    // The size is a number and not a place, hence SHN_ABS. The end symbol lies one past the
    // image's last byte.
    const Elf32_Sym symbols[] = {
        {},
        {.st_value = address, .st_info = ELF32_ST_INFO(STB_LOCAL, STT_SECTION), .st_shndx = TEXT},
        global("startup", address, TEXT),
        global("_binary_loader_bin_size", size, SHN_ABS),
        global("_binary_loader_bin_start", address, TEXT),
        global("_binary_loader_bin_end", address + size, TEXT),
    };

    std::string section_names(1, '\0');
    Elf32_Shdr sections[SECTION_COUNT] = {};
    sections[SYMTAB] = {.sh_name = add_name(section_names, ".symtab"),
                        .sh_type = SHT_SYMTAB,
                        .sh_link = STRTAB,
                        .sh_info = FIRST_GLOBAL_SYMBOL,
                        .sh_addralign = TABLE_ALIGNMENT,
                        .sh_entsize = sizeof(Elf32_Sym)};
    sections[STRTAB] = {
        .sh_name = add_name(section_names, ".strtab"), .sh_type = SHT_STRTAB, .sh_addralign = 1};
    sections[SHSTRTAB] = {
        .sh_name = add_name(section_names, ".shstrtab"), .sh_type = SHT_STRTAB, .sh_addralign = 1};
    sections[TEXT] = {.sh_name = add_name(section_names, ".text"),
                      .sh_type = SHT_PROGBITS,
                      .sh_flags = SHF_ALLOC | SHF_EXECINSTR,
                      .sh_addr = address,
                      .sh_addralign = 1};

    Bytes file(sizeof(Head));
    const auto place = [&](Section section, const auto& content, uint32_t alignment) {
        // The offset comes first, because the size is what the file has grown by since then,
        // without the alignment's zeros.
        sections[section].sh_offset = append(file, content, alignment);
        sections[section].sh_size = file.size() - sections[section].sh_offset;
    };
    // ELF wants a segment's file offset and address to agree modulo p_align. The image lands at
    // 0x1000, so the address should be a multiple of 0x1000.
    place(TEXT, image, SEGMENT_ALIGNMENT);
    place(SYMTAB, symbols, TABLE_ALIGNMENT);
    place(STRTAB, symbol_names, 1);
    place(SHSTRTAB, section_names, 1);

    // This copies the section headers as they stand, so all content must be placed before it.
    const Head head = make_head(sections[TEXT], append(file, sections, TABLE_ALIGNMENT));
    std::copy_n(reinterpret_cast<const uint8_t*>(&head), sizeof head, file.begin());
    return file;
}
