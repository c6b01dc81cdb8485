// The shipped formatter and output routine, with a string in place of the serial port.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "console/number.h"
#include "console/print.h"
#include "console/serial.h"
#include "console/write.h"

using namespace std::string_literals;

namespace {

const std::string FATAL = "fatal error in lp_Print!";

std::string line;
int32_t last_word;
void (*on_fatal_message)();

// The formatter never returns from its fatal error, so the port has to break out of it.
struct Stopped {};

std::string printed(const std::string& format, auto... arguments) {
    line.clear();
    on_fatal_message = [] { throw Stopped(); };
    try {
        console_printf(format.c_str(), arguments...);
    } catch (const Stopped&) {
    }
    return line;
}

std::string spaces(size_t count) {
    return std::string(count, ' ');
}

TEST(ConsoleWrite, AddsCarriageReturnsAndDropsOnlyTheEndMark) {
    const struct {
        std::string text;
        int32_t count;
        std::string sent;
    } rows[] = {
        {"a\nb", 3, "a\n\rb"}, {"\r\n", 2, "\r\n\r"}, {"\n", 1, "\n\r"}, {"\0"s, 1, ""},
        {"\0\0"s, 2, "\0\0"s}, {"abc", 2, "ab"},      {"abc", -1, ""},   {"\xFF", 1, "\xFF"},
    };
    for (const auto& row : rows) {
        line.clear();
        console_write(0, row.text.data(), row.count);
        EXPECT_EQ(line, row.sent) << "row " << &row - rows;
    }
    EXPECT_EQ(last_word, -1) << "a byte is widened with its sign";
    console_write(0, nullptr, 0);  // must not look at the text
}

TEST(FormatNumber, FillsExactlyItsField) {
    const struct {
        uint32_t value, base;
        bool negative;
        int32_t width;
        bool left;
        char pad;
        std::string text;
    } rows[] = {
        {42, 10, true, 6, true, '0', "-42   "},
        {42, 10, true, 6, false, '0', "-00042"},
        {42, 10, true, 6, false, '*', "***-42"},
        {5, 10, true, 3, false, '0', "-05"},
        {5, 10, true, 2, false, '0', "-5"},
        {0, 10, true, INT32_MIN, false, '0', "-0"},
        {12345, 10, false, 3, false, '0', "12345"},
        {UINT32_MAX, 8, false, 0, false, ' ', "37777777777"},
        {UINT32_MAX, 2, true, 0, false, ' ', "-" + std::string(32, '1')},
    };
    for (const auto& row : rows) {
        std::vector<char> field(row.text.size());
        const int32_t length = lp_FormatNumber(field.data(), row.value, row.base, row.negative,
                                               row.width, row.left, row.pad, false);
        EXPECT_EQ(std::string(field.data(), length), row.text);
    }
}

TEST(Printf, FollowsItsGrammar) {
    const struct {
        const char* format;
        int64_t word;  // a second word, 9, shows whether this one was taken
        std::string text;
    } rows[] = {
        {"", 0, ""},
        {"%d %D", INT32_MIN, "-2147483648 9"},
        {"%D", -1, "-1"},
        {"%u %U", -42, "4294967254 9"},
        {"%b %O", 5, "101 11"},
        {"%o", 8, "10"},
        {"%x", 0xBE000C0F, "be000c0f"},
        {"%08X", 0xABC, "00000ABC"},
        {"[%5d]", 42, "[   42]"},
        {"[%005d]", -42, "[-0042]"},
        {"[%-05d]", -42, "[-42  ]"},
        {"[%l-3.12x|%.d]", 7, "[7  |9]"},
        {"%lld %-ld %0-5d %--5d %d", 7, "ld ld -5d -5d 7"},
        {"%% %300i %+d % d %#x %B %S %\xE4 %d", 7, "% i +d  d #x B S \xE4 7"},
        {"ab%", 0, "ab"},
        {"ab%l-08.3", 0, "ab"},
        {"[%03c]", 0x141, "[  A]"},
        {"[%-3c]", 'A', "[A  ]"},
        {"[%c]", 0, "[]"},
        {"[%2c]", 0, "[ \0]"s},
        {"[%4294967299d]", 7, "[  7]"},
        {"[%2147483648d]", 7, "[7]"},
        {"[%4294967295c]%d", 'A', "[]9"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(printed(row.format, static_cast<uint32_t>(row.word), 9), row.text) << row.format;
    }
}

TEST(Printf, PadsStringsWithSpacesAndNeverCutsThem) {
    EXPECT_EQ(printed("[%05s|%-5s|%2.1s|%4294967295s]", "abc", "abc", "abc", "abc"),
              "[  abc|abc  |abc|abc]");
    EXPECT_EQ(printed("[%s|%3s|%s]", "", "", "%d\n"), "[|   |%d\n\r]");
}

TEST(Printf, TakesPiecesOf256CharactersAndNoMore) {
    const std::string longest(256, 'y');
    EXPECT_EQ(printed(longest + "%d" + longest, 5), longest + "5" + longest);
    EXPECT_EQ(printed("%256d%-256c", 1, 'c'), spaces(255) + "1c" + spaces(255));
    EXPECT_EQ(printed("%s", longest.c_str()), longest);

    EXPECT_EQ(printed("ab%d" + longest + "y", 5), "ab5" + FATAL);
    EXPECT_EQ(printed("a%257x", 1), "a" + FATAL);
    EXPECT_EQ(printed("a%257c", 'c'), "a" + FATAL);
    EXPECT_EQ(printed("a%257s", ""), "a" + FATAL);
    EXPECT_EQ(printed("a%s", (longest + "y").c_str()), "a" + FATAL);
}

TEST(PrintfDeathTest, StaysStoppedAfterItsFatalError) {
    line.clear();
    on_fatal_message = [] { ualarm(50'000, 0); };
    EXPECT_EXIT(console_printf("%257d", 1), testing::KilledBySignal(SIGALRM), "");
}

}  // namespace

void serial_putc(int32_t c) {
    last_word = c;
    line += static_cast<char>(c);
    if (line.ends_with(FATAL)) {
        on_fatal_message();
    }
}
