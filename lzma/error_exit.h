// The decoder's one way out on a data error.
//
// Input can run out before any bit. Handing that news back through every caller would cost a test
// per bit and bury the decoder in checks, so the error jumps straight out instead. The jump is the
// compiler's built-in one and needs no library; the frames that it skips hold only plain values.
#pragma once

struct ErrorExit {
    void* landing[5];  // filled by __builtin_setjmp, which asks for five words
};

[[noreturn, gnu::cold, gnu::noinline]] inline void take_error_exit(ErrorExit& exit) {
    __builtin_longjmp(exit.landing, 1);
}
