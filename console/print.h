// Formatted output: a small relative of printf, with a grammar of its own.
//
//   %[l][-][0][width][.precision]conversion
//
//   b        binary           u U    unsigned decimal      c    character
//   o O      octal            x X    hexadecimal           s    string
//   d D      signed decimal
//
// The parts count only in this order; 'l' and the precision have no effect. Any other conversion
// character prints as itself and takes no argument.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// The longest run of plain text, and the widest field. A longer one prints
// "fatal error in lp_Print!" and stops for good.
constexpr int32_t LP_PIECE_MAX = 256;

// On the board, a va_list is simply the address of the first argument word.
void lp_Print(const char* format, va_list arguments);

extern "C" void console_printf(const char* format, ...);
