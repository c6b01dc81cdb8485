// liblzma as a second opinion. Its header stays in here, as it has an LZMA_OK of its own.
#pragma once

#include <optional>

#include "image/bytes.h"

// The stream as the xz tools would write it: size not stated, closed by an end marker.
Bytes liblzma_encode(const Bytes& data);

// The unpacked bytes, if liblzma accepts the stream and they number no more than the cap.
std::optional<Bytes> liblzma_decode(const Bytes& stream, uint32_t size_cap);
