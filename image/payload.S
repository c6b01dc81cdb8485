// The LZMA stream, as a section for the linker script to place. The Makefile names the file.

    .section .payload, "a"
    .incbin STREAM_FILE
