#include "image/linked.h"

#include "image/text.h"
#include "lzma/model.h"

namespace {

// Finds the line "name type value" in a listing.
uint32_t symbol_value(const Bytes& listing, const std::string& name) {
    const std::string lines = "\n" + std::string(listing.begin(), listing.end());
    const std::string start = "\n" + name + " ";
    const size_t found = lines.find(start);
    if (found == std::string::npos) {
        throw std::runtime_error("the stub has no symbol " + name);
    }
    return std::stoull(lines.substr(lines.find(' ', found + start.size())), nullptr, 16);
}

}  // namespace

LinkedImage::LinkedImage(const Settings& settings, const std::string& raw_path,
                         const std::string& symbols_path)
    : settings_(settings), raw_(read_file(raw_path)) {
    const Bytes symbols = read_file(symbols_path);
    stub_size_ = symbol_value(symbols, "PAYLOAD_START") - settings.stub_link_addr;
    copy_length_ = symbol_value(symbols, "GLOBALS_START") - settings.stub_link_addr;
    kernel_size_ = load_le(raw_, stub_size_ + HEADER_SIZE_OFFSET, sizeof kernel_size_);
    const uint32_t counters = prob_count(split_properties(raw_.at(stub_size_)));
    ram_end_ = symbol_value(symbols, "STACK_TOP") - KSEG0_BASE + counters * sizeof(Counter);
}

void LinkedImage::check() const {
    if (copy_length_ > settings_.room()) {
        throw Refusal(settings_.input_name() + " makes an image too long to relocate: with its " +
                      "reserve it has " + grouped(copy_length_) + " bytes, and only " +
                      grouped(settings_.room()) + " lie between KERNEL_LOAD_ADDR and " +
                      "STUB_LINK_ADDR; shrink it or raise STUB_LINK_ADDR");
    }
    if (ram_end_ > KSEG_SIZE) {
        throw Refusal("STUB_LINK_ADDR=" + hex(settings_.stub_link_addr) + " puts the end of the " +
                      "stub's memory at " + hex(KSEG0_BASE + ram_end_) + ", and cached memory " +
                      "ends at " + hex(KSEG0_BASE + KSEG_SIZE) + "; lower it");
    }
    const uint32_t port = settings_.uart_base - KSEG1_BASE;
    if (port >= settings_.kernel_load_addr - KSEG0_BASE && port < ram_end_) {
        throw Refusal("UART_BASE=" + hex(settings_.uart_base) + " lies in the RAM that the " +
                      "loader uses, up to physical " + hex(ram_end_) +
                      "; correct it or lower STUB_LINK_ADDR");
    }
}

void LinkedImage::print_summary() const {
    const auto row = [](const char* what, uint64_t size, const std::string& remark) {
        std::printf("  %-6s %11s bytes%s\n", what, grouped(size).c_str(), remark.c_str());
    };
    row("kernel", kernel_size_, ", unpacked and started at " + hex(settings_.kernel_load_addr));
    row("stream", raw_.size() - stub_size_, "");
    row("stub", stub_size_, ", runs at " + hex(settings_.stub_link_addr));
    row("image", raw_.size(), "");

    constexpr uint32_t MIB = 1 << 20;
    std::printf("  RAM must reach physical %s, which takes %u MiB\n", hex(ram_end_).c_str(),
                (ram_end_ + MIB - 1) / MIB);
}
