// Test data, the same on every run.
#pragma once

#include <random>

#include "tests/support/packet_encoder.h"

Bytes bytes_of(std::string_view text);
Bytes words(const std::vector<uint32_t>& values);  // little-endian
Bytes first(size_t count, const Bytes& bytes);

// Does not compress.
Bytes noise(size_t size);

// Adds one valid packet, of any kind, length and distance.
void add_random_packet(PacketEncoder& encoder, std::mt19937& random);

PacketEncoder random_packets(size_t count, LzmaProperties properties = KERNEL_PROPERTIES);

// The stream with another size in its header.
Bytes declaring(uint64_t size, Bytes stream);
