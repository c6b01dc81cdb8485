// Numbers as the host programs show them to people.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// 0x80001000
inline std::string hex(uint32_t value) {
    char text[sizeof "0x00000000"];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// 1,234,567
inline std::string grouped(uint64_t value) {
    std::string text = std::to_string(value);
    for (size_t group = text.size(); group > 3;) {
        group -= 3;
        text.insert(group, 1, ',');
    }
    return text;
}
