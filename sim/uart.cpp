#include "sim/uart.h"

#include "image/text.h"
#include "sim/fault.h"

namespace sim {
namespace {

constexpr uint32_t TRANSMIT_HOLDING = 0x00;
constexpr uint32_t LINE_STATUS = 0x14;
constexpr uint32_t HOLDING_EMPTY = 0x20;
constexpr uint32_t TRANSMITTER_EMPTY = 0x40;

void allow_only(uint32_t allowed, const std::string& access, uint32_t offset, unsigned width) {
    if (offset != allowed || width != sizeof(uint32_t)) {
        throw Fault(grouped(width) + "-byte " + access + " at serial port offset " + hex(offset));
    }
}

}  // namespace

uint32_t Uart::read(uint32_t offset, unsigned width) {
    allow_only(LINE_STATUS, "read", offset, width);
    if (busy()) {
        --busy_polls_;
    }
    return busy() ? HOLDING_EMPTY : HOLDING_EMPTY | TRANSMITTER_EMPTY;
}

void Uart::write(uint32_t offset, unsigned width, uint32_t value) {
    allow_only(TRANSMIT_HOLDING, "write", offset, width);
    if (busy()) {
        throw Fault("write to the serial port while its transmitter is busy");
    }
    sent_ += static_cast<char>(value);
    busy_polls_ = POLLS_PER_CHARACTER;
}

}  // namespace sim
