#include "console/print.h"

#include "console/number.h"
#include "console/write.h"

namespace {

using WorkBuffer = char[LP_PIECE_MAX];

// What stands between a '%' and its conversion character.
struct Directive {
    bool left_justify;
    char pad;
    int32_t width;
};

void emit(const char* piece, int32_t count) {
    console_write(0, piece, count);
}

void require_fit(int32_t count) {
    static constexpr char MESSAGE[] = "fatal error in lp_Print!";
    if (count > LP_PIECE_MAX) {
        emit(MESSAGE, sizeof MESSAGE - 1);
        for (;;) {
            asm volatile("");  // C++ lets the compiler drop a loop that does nothing
        }
    }
}

// The number of characters before the first stop or NUL.
int32_t length_until(const char* text, char stop) {
    int32_t length = 0;
    while (text[length] != stop && text[length] != '\0') {
        ++length;
    }
    return length;
}

// Steps over c if it comes next.
bool accept(const char*& format, char c) {
    if (*format != c) {
        return false;
    }
    ++format;
    return true;
}

// Steps over any number of digits. Their value wraps at 32 bits.
int32_t read_decimal(const char*& format) {
    uint32_t value = 0;
    while (*format >= '0' && *format <= '9') {
        value = value * 10 + (*format++ - '0');
    }
    return static_cast<int32_t>(value);
}

// Steps from behind a '%' to the conversion character.
Directive read_directive(const char*& format) {
    Directive directive;
    accept(format, 'l');
    directive.left_justify = accept(format, '-');
    directive.pad = accept(format, '0') ? '0' : ' ';
    directive.width = read_decimal(format);
    if (accept(format, '.')) {
        read_decimal(format);
    }
    return directive;
}

// The base that a conversion prints in, or 0 if it is not a number's.
uint32_t base_of(char conversion) {
    switch (conversion) {
    case 'b':
        return 2;
    case 'o':
    case 'O':
        return 8;
    case 'd':
    case 'D':
    case 'u':
    case 'U':
        return 10;
    case 'x':
    case 'X':
        return 16;
    default:
        return 0;
    }
}

void print_number(WorkBuffer& buffer, Directive directive, char conversion, uint32_t word) {
    const bool is_signed = conversion == 'd' || conversion == 'D';
    const bool negative = is_signed && static_cast<int32_t>(word) < 0;
    require_fit(directive.width);  // the digits alone always fit
    emit(buffer, lp_FormatNumber(buffer, negative ? -word : word, base_of(conversion), negative,
                                 directive.width, directive.left_justify, directive.pad,
                                 conversion == 'X'));
}

// Text is padded with spaces only, and never cut.
void print_text(WorkBuffer& buffer, Directive directive, const char* text, int32_t length) {
    const int32_t field = directive.width > length ? directive.width : length;
    require_fit(field);
    const int32_t start = directive.left_justify ? 0 : field - length;
    for (int32_t i = 0; i < field; ++i) {
        buffer[i] = i >= start && i < start + length ? text[i - start] : ' ';
    }
    emit(buffer, field);
}

}  // namespace

void lp_Print(const char* format, va_list arguments) {
    WorkBuffer buffer;
    for (;;) {
        const int32_t run = length_until(format, '%');
        require_fit(run);
        emit(format, run);
        format += run;
        if (!accept(format, '%')) {
            break;
        }

        const Directive directive = read_directive(format);
        const char conversion = *format;
        if (conversion == '\0') {
            continue;  // the format ends inside the directive, which prints nothing
        }
        if (base_of(conversion) != 0) {
            print_number(buffer, directive, conversion, va_arg(arguments, uint32_t));
        } else if (conversion == 's') {
            const char* string = va_arg(arguments, const char*);
            print_text(buffer, directive, string, length_until(string, '\0'));
        } else if (conversion == 'c') {
            const char character = static_cast<char>(va_arg(arguments, int));
            if (directive.width >= 0) {  // a width that wrapped swallows the character
                print_text(buffer, directive, &character, 1);
            }
        } else {
            emit(format, 1);
        }
        ++format;
    }
    emit("", 1);  // the end mark
}

void console_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    lp_Print(format, arguments);
    va_end(arguments);
}
