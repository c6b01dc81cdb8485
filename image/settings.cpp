#include "image/settings.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "image/bytes.h"
#include "image/text.h"
#include "lzma/format.h"

namespace {

uint32_t parse_address(const std::string& name, const std::string& text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        const char* const end = text.data() + text.size();
        uint32_t address = 0;
        const auto [stop, error] = std::from_chars(text.data() + 2, end, address, 16);
        if (error == std::errc{} && stop == end) {
            return address;
        }
    }
    throw Refusal(name + "=" + text + " is not a 32-bit address; write 0x and up to 8 hex digits");
}

struct Segment {
    const char* name;
    uint32_t base;
};
constexpr Segment CACHED{"cached memory (KSEG0)", KSEG0_BASE};
constexpr Segment UNCACHED{"uncached memory (KSEG1)", KSEG1_BASE};

void check_address(const std::string& name, uint32_t address, Segment segment, uint32_t alignment) {
    const std::string given = name + "=" + hex(address);
    if (address - segment.base >= KSEG_SIZE) {
        throw Refusal(given + " is not in " + segment.name + "; use an address from " +
                      hex(segment.base) + " to " + hex(segment.base + KSEG_SIZE - alignment));
    }
    if (address % alignment != 0) {
        throw Refusal(given + " is not on a " + grouped(alignment) + "-byte boundary; use " +
                      hex(address - address % alignment) + " or another that is");
    }
}

// A call stays within its 256 MiB region, so the stub's code must not straddle two.
void check_call_region(uint32_t link_address) {
    constexpr uint32_t REGION_SIZE = 256 << 20;
    constexpr uint32_t CODE_ALLOWANCE = 16 << 10;
    const uint32_t highest =
        link_address - link_address % REGION_SIZE + REGION_SIZE - CODE_ALLOWANCE;
    if (link_address > highest) {
        throw Refusal("STUB_LINK_ADDR=" + hex(link_address) + " is too close below a 256 MiB " +
                      "boundary, which the stub's calls cannot cross; lower it to " + hex(highest) +
                      " or less");
    }
}

void check_constants(const Settings& settings) {
    check_address("KERNEL_LOAD_ADDR", settings.kernel_load_addr, CACHED, WORD_SIZE);
    check_address("STUB_LINK_ADDR", settings.stub_link_addr, CACHED, CACHE_LINE_SIZE);
    check_address("UART_BASE", settings.uart_base, UNCACHED, WORD_SIZE);
    check_call_region(settings.stub_link_addr);
    if (settings.stub_link_addr <= settings.kernel_load_addr) {
        throw Refusal("STUB_LINK_ADDR=" + hex(settings.stub_link_addr) +
                      " is not above KERNEL_LOAD_ADDR=" + hex(settings.kernel_load_addr) +
                      "; raise it to beyond the end of the unpacked kernel");
    }
}

uint64_t input_length(const Settings& settings) {
    struct stat status;
    if (stat(settings.input.c_str(), &status) != 0 || access(settings.input.c_str(), R_OK) != 0) {
        const std::string reason = std::strerror(errno);
        throw Refusal(settings.input_name() + " cannot be read (" + reason +
                      "); check the path and its permissions");
    }
    if (!S_ISREG(status.st_mode)) {
        throw Refusal(settings.input_name() + " is not a regular file; name the file itself");
    }
    return status.st_size;
}

std::string describe_room(const Settings& settings) {
    return "a kernel must have 1 to " + grouped(settings.room()) +
           " bytes, the room from KERNEL_LOAD_ADDR to STUB_LINK_ADDR";
}

void check_kernel(const Settings& settings, uint64_t length) {
    if (read_file(settings.input, SELFMAG) == Bytes{ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3}) {
        throw Refusal(settings.input_name() + " is an ELF file, not a raw kernel; make it raw " +
                      "with your toolchain's 'objcopy -O binary " + settings.input +
                      " kernel.bin'");
    }
    if (length == 0) {
        throw Refusal(settings.input_name() + " is empty, but " + describe_room(settings) +
                      "; build the kernel again");
    }
    if (!kernel_fits(length, settings.room())) {
        throw Refusal(settings.input_name() + " has " + grouped(length) + " bytes, but " +
                      describe_room(settings) + "; shrink it or raise STUB_LINK_ADDR");
    }
}

void check_stream(const Settings& settings, uint64_t length) {
    const std::string use_raw = "; pass the raw kernel as KERNEL= instead";
    if (length < HEADER_LENGTH) {
        throw Refusal(settings.input_name() + " has " + grouped(length) + " bytes, fewer than " +
                      "the " + grouped(HEADER_LENGTH) + " of an LZMA header" + use_raw);
    }
    const Bytes header = read_file(settings.input, HEADER_LENGTH);
    if (header.front() >= PROPERTIES_LIMIT) {
        throw Refusal(settings.input_name() + " is not an .lzma stream: its properties byte is " +
                      grouped(header.front()) + ", and must be below " + grouped(PROPERTIES_LIMIT) +
                      use_raw);
    }
    const uint64_t size_field = load_le(header, HEADER_SIZE_OFFSET, sizeof size_field);
    const uint32_t size = size_field;  // the low half, as the stub reads it
    if (size_field == UINT64_MAX) {
        throw Refusal(settings.input_name() + " does not state its unpacked size, but " +
                      describe_room(settings) + use_raw);
    }
    if (!kernel_fits(size, settings.room())) {
        throw Refusal(settings.input_name() + " declares " + grouped(size) + " bytes, but " +
                      describe_room(settings) + use_raw +
                      (size == 0 ? "" : ", or raise STUB_LINK_ADDR if the size is right"));
    }
}

}  // namespace

void Settings::assign(const std::string& assignment) {
    const size_t equals = assignment.find('=');
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    if (name == "KERNEL" || name == "STREAM") {
        input = value;
        input_is_stream = name == "STREAM";
    } else if (name == "KERNEL_LOAD_ADDR") {
        kernel_load_addr = parse_address(name, value);
    } else if (name == "STUB_LINK_ADDR") {
        stub_link_addr = parse_address(name, value);
    } else if (name == "UART_BASE") {
        uart_base = parse_address(name, value);
    } else {
        throw std::invalid_argument("unknown setting " + assignment);
    }
}

void Settings::check() const {
    check_constants(*this);
    if (input_is_stream) {
        check_stream(*this, input_length(*this));
    } else {
        check_kernel(*this, input_length(*this));
    }
}
