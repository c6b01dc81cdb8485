// The LZMA decoder.
#pragma once

enum LzmaResult { LZMA_OK, LZMA_DATA_ERROR };

// Decodes the stream behind a header that lzma_read_header has accepted into kernel_buffer(), up
// to kernel_size bytes or an end marker, whichever comes first.
//
// A data error is input that runs out, or a match that reaches back before the first byte. The
// packets before it stay written; nothing of the failing one is.
[[nodiscard]] LzmaResult lzma_unpack();
