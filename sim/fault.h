#pragma once

#include <stdexcept>

namespace sim {

// Thrown by a part of the board when the program does what real hardware might punish.
struct Fault : std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace sim
