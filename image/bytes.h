// Byte strings and the files that hold them, for the host programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Both throw std::runtime_error, with the path and the system's reason.
Bytes read_file(const std::string& path, size_t at_most = SIZE_MAX);
void write_file(const std::string& path, const Bytes& bytes);  // all of it appears, or none

// Little-endian fields of up to 8 bytes.
uint64_t load_le(const Bytes& bytes, size_t offset, size_t width);
void store_le(Bytes& bytes, size_t offset, size_t width, uint64_t value);
