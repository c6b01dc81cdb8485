// The LZMA decoder.
#pragma once

enum LzmaResult { LZMA_OK, LZMA_DATA_ERROR };

// Decodes the stream behind a header that lzma_read_header has accepted into kernel_buffer(), up
// to kernel_size bytes or an end marker, whichever comes first.
//
// It fails if the stream is cut short or a match asks for more history than there is. The packets
// before the failing one stay written, and nothing of that one is.
[[nodiscard]] LzmaResult lzma_unpack();
