// The build, through its command line.

#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <sstream>

#include "image/text.h"
#include "image/wrapper.h"
#include "tests/support/build.h"
#include "tests/support/decoder.h"
#include "tests/support/samples.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

// 0x02000000 - 0x1000 = 33,550,336 bytes, the largest size that the messages below quote. ROOM + 1
// is therefore the first size that must be refused.
constexpr uint32_t ROOM = 0x01FFF000;
constexpr const char* OUTPUTS[] = {"loader.elf", "loader.bin", "stub.elf"};

// The stream starts on a word boundary, and nothing in the stub looks like our headers.
Bytes stream_in(const Bytes& image, size_t kernel_size) {
    // The search below needs the exact header, so the dictionary size must be worked out as the
    // build does it: the kernel size rounded up to a power of two, such as 8192 for 5000 bytes.
    const Bytes header = stream_header(KERNEL_PROPERTIES, std::bit_ceil(kernel_size), kernel_size);
    const auto start = std::ranges::search(image, header).begin();
    EXPECT_EQ((start - image.begin()) % 4, 0);
    // The stream is the last thing in the image, so it runs to the image's end. If the header is
    // not found, a zero-filled one goes back, so that the caller's comparison fails and nothing is
    // read past the end.
    return start == image.end() ? Bytes(HEADER_LENGTH) : Bytes(start, image.end());
}

// Makes a private copy of the sources and the kernel, and returns the arguments that build there.
std::string copy_sources(const Workshop& workshop, const Bytes& kernel) {
    workshop.file("kernel", kernel);
    fs::create_directory(workshop.path("sources"));
    // These names are relative, so the tests must run from the folder that holds the Makefile.
    for (const std::string name : {"Makefile", "boot", "console", "image", "lzma"}) {
        fs::copy(name, workshop.path("sources/" + name), fs::copy_options::recursive);
    }
    // After -C, make resolves relative paths inside the copied sources. The build folder and the
    // kernel thus lie beside the sources and not in them, which lets a test check that the sources
    // stay untouched.
    return "-C " + workshop.path("sources") + " BUILD=../build KERNEL=../kernel";
}

// Make adds its own "make: ***" line to a failure. Without it, what remains can be held to exactly
// one line; other lines from make, if there are any, still count.
std::vector<std::string> lines_not_from_make(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("make: ***")) {
            lines.push_back(line);
        }
    }
    return lines;
}

class Make : public testing::Test {
protected:
    // The static local is made on first use and shared by the tests of this fixture, so they also
    // share its build folder. A test that relies on what lies there must run its own good build
    // first.
    static const Workshop& shared_workshop() {
        static const Workshop workshop("make");
        return workshop;
    }

    const Workshop& workshop = shared_workshop();
    // These members are set up anew for each test, in the order of their declaration: kernel_path
    // needs workshop and kernel, and good needs kernel_path.
    const Bytes kernel = random_packets(2000).output();
    const std::string kernel_path = workshop.file("kernel", kernel);
    const std::string good = "KERNEL=" + kernel_path;
};

TEST_F(Make, PacksAKernelWithItsExactSizeAndNoEndMarker) {
    // The space and the apostrophe in the file name check the quoting inside the Makefile;
    // shell_word only brings the name through the shell unharmed.
    const Outcome outcome =
        workshop.make(shell_word("KERNEL=" + workshop.file("it's a k", kernel)));
    ASSERT_TRUE(outcome.ok) << outcome.output;

    const Bytes image = workshop.output("loader.bin");
    const Bytes stream = stream_in(image, kernel.size());
    EXPECT_EQ(unpack(stream).output, kernel);
    // With 1000 bytes more declared, the decoder goes on past the kernel. An end marker would let
    // it stop there with success; without one it runs out of input and must fail.
    EXPECT_FALSE(unpack(declaring(kernel.size() + 1000, stream)).ok) << "found an end marker";
    EXPECT_EQ(workshop.output("loader.elf"), wrap_in_elf(image, 0x80001000));

    // The image's length counts in whole 32-byte steps: 100 bytes become (100 + 31) / 32 * 32 =
    // 128.
    const uint32_t ram_end =
        0x02000000 + (image.size() + 31) / 32 * 32 + 0x80000 + 32 + 8192 + 31960;
    EXPECT_THAT(outcome.output, HasSubstr(grouped(image.size()) + " bytes"));
    EXPECT_THAT(outcome.output, HasSubstr("RAM must reach physical " + hex(ram_end)));
}

TEST_F(Make, RefusesBadInputInOneLineAndLeavesNoImage) {
    const auto kernel_of = [&](const char* name, const Bytes& bytes) {
        return "KERNEL=" + workshop.file(name, bytes);
    };
    const auto stream_of = [&](const char* name, const Bytes& bytes) {
        return "STREAM=" + workshop.file(name, bytes);
    };
    const Bytes stream = compress(kernel);
    // Each says is a regular expression, hence the escaped plus signs. Several rows sit right at a
    // limit: 12 bytes are one short of a header, 225 is the first properties byte out of range,
    // and 1ull << 32 has a low half of zero, which the message reports as 0 bytes.
    const struct {
        std::string arguments;
        const char* says;
    } rows[] = {
        {"", "give KERNEL=.* or STREAM="},
        {good + " STREAM=other", "kernel and STREAM=other .* only one"},
        {good + " CROSS_COMPILE=absent-", "absent-g\\+\\+: install"},
        {good + " CROSS_COMPILE=", "No MIPS cross compiler g"},
        {"KERNEL=absent", "KERNEL=absent cannot be read"},
        {"STREAM=boot", "STREAM=boot is not a regular file"},
        {kernel_of("empty", {}), "empty is empty.* 1 to 33,550,336"},
        {kernel_of("huge", Bytes(ROOM + 1)), "huge has 33,550,337 bytes.* 33,550,336"},
        {"KERNEL=" + prepared("demo-kernel.elf"), "demo-kernel.elf is an ELF.*objcopy -O binary"},
        {stream_of("short", Bytes(12, 1)), "short has 12 bytes.* 13 "},
        {stream_of("alien", Bytes(13, 225)), "alien .* is 225, and must be below 225"},
        {stream_of("zero", declaring(1ull << 32, stream)), "zero declares 0 bytes.*raw kernel"},
        {stream_of("over", declaring(ROOM + 1, stream)), "over declares 33,550,337.*raw kernel"},
        {stream_of("open", declaring(UINT64_MAX, stream)), "open does not state.*raw kernel"},
        {good + " STUB_LINK_ADDR=0x80081000", "kernel makes an image too long.* 524,288"},
        {good + " STUB_LINK_ADDR=0x82000010", "0x82000010 is not on a 32-byte boundary"},
        {good + " STUB_LINK_ADDR=0x80001000", "0x80001000 is not above KERNEL_LOAD_ADDR"},
        {good + " STUB_LINK_ADDR=0xA2000000", "0xA2000000 is not in cached memory"},
        {good + " STUB_LINK_ADDR=0x8FFFF000", "0x8FFFF000 .* 256 MiB boundary.* 0x8FFFC000"},
        {good + " STUB_LINK_ADDR=0x9FF80000", "0x9FF80000 .* cached memory ends at 0xA0000000"},
        {good + " KERNEL_LOAD_ADDR=0x80001002", "0x80001002 is not on a 4-byte boundary"},
        {good + " KERNEL_LOAD_ADDR=0x1000", "0x00001000 is not in cached memory"},
        {good + " KERNEL_LOAD_ADDR=80001000", "80001000 is not a 32-bit address; write 0x"},
        {good + " KERNEL_LOAD_ADDR=0x180001000", "0x180001000 is not a 32-bit address"},
        {good + " KERNEL_LOAD_ADDR=", "KERNEL_LOAD_ADDR= is not a 32-bit address"},
        {good + " UART_BASE=0x9E000C00", "0x9E000C00 is not in uncached memory"},
        {good + " UART_BASE=0xA2000000", "0xA2000000 lies in the RAM"},
    };
    // This shows that the workshop can build at all, so that a refusal below is due to the row's
    // arguments.
    workshop.must_make(good);
    for (const auto& [arguments, says] : rows) {
        SCOPED_TRACE("make " + arguments);
        for (const std::string name : OUTPUTS) {
            // The refusal before this one has removed the outputs. They must be put back for each
            // row, or the check that they are gone would prove nothing from the second row on.
            workshop.file("build/" + name, bytes_of("from an earlier build"));
        }
        const Outcome outcome = workshop.make(arguments);
        EXPECT_FALSE(outcome.ok);
        // ElementsAre with a single matcher also demands that there is only one line, so a stray
        // warning fails the row.
        EXPECT_THAT(lines_not_from_make(outcome.output),
                    testing::ElementsAre(testing::ContainsRegex(says)));
        for (const char* name : OUTPUTS) {
            EXPECT_FALSE(fs::exists(workshop.output_path(name))) << name;
        }
    }
}

TEST_F(Make, TakesAStreamAsItIsUpToTheLastLineThatCanBeRelocated) {
    // The stub is linked 0x90000 bytes above the load address 0x80001000, and the stream declares
    // a kernel of just that size.
    const std::string arguments = "STUB_LINK_ADDR=0x80091000 STREAM=" + workshop.path("stream");
    Bytes stream = declaring(0x90000, noise(100));  // the whole room, and not decodable
    // 224 is the highest properties byte that is accepted.
    stream.front() = 224;
    workshop.file("stream", stream);
    workshop.must_make(arguments);
    // The image is the stub followed by the stream, so the difference is the stub. The next step
    // counts on the stub keeping this size when the stream grows.
    const size_t stub_size = workshop.output("loader.bin").size() - stream.size();

    // This makes the image exactly 0x10000 bytes long. Of the 0x90000 below the stub's address,
    // 0x80000 = 524,288 then remain, and one more byte of stream must be refused.
    stream.resize(0x10000 - stub_size, 0x55);
    workshop.file("stream", stream);
    workshop.must_make(arguments);
    const Bytes image = workshop.output("loader.bin");
    EXPECT_EQ(Bytes(image.begin() + stub_size, image.end()), stream);

    stream.push_back(0);
    workshop.file("stream", stream);
    EXPECT_THAT(workshop.make(arguments).output, HasSubstr("too long to relocate"));
}

TEST_F(Make, DeletesNothingOfTheUsers) {
    for (const std::string build : {"", "a b", "out ", "R&D/out", "a%2Fb", "~/out"}) {
        // With -n make only prints its commands, so nothing is deleted even if one of these names
        // is let through.
        EXPECT_THAT(workshop.make("-n clean " + shell_word("BUILD=" + build)).output,
                    HasSubstr("BUILD='" + build + "' will not do"));
    }
    workshop.must_make(good);
    const std::string output = workshop.output_path("loader.bin");
    // A refusal normally removes the outputs. Here the output is also the user's input, so it has
    // to survive.
    EXPECT_THAT(workshop.make("KERNEL=" + output).output, HasSubstr("one of this build's outputs"));
    EXPECT_TRUE(fs::exists(output));
}

// This test compares file times and dates files in the future, so it has a workshop of its own
// instead of the shared one.
TEST(MakeAgain, FollowsContentAndConstantsRatherThanFileTimes) {
    const Workshop workshop("again");
    const Bytes kernel = random_packets(2000).output();
    const std::string good = "KERNEL=" + workshop.file("kernel", kernel);
    workshop.must_make(good);
    const Bytes first = workshop.output("loader.elf");
    const auto first_time = fs::last_write_time(workshop.output_path("loader.elf"));

    EXPECT_THAT(workshop.make(good).output, Not(HasSubstr("Compressing")));
    EXPECT_EQ(fs::last_write_time(workshop.output_path("loader.elf")), first_time);

    // As after a step of the clock: all that was built looks newer than anything to come.
    const std::string postdate = "find " + workshop.path("build") + " -exec touch -d tomorrow {} +";

    // The reversed kernel has the same size as the first, so the size cannot give the change away.
    const Bytes other(kernel.rbegin(), kernel.rend());
    ASSERT_TRUE(shell(postdate).ok);
    // The new kernel is dated a year before the first build and the outputs are dated tomorrow. By
    // file times nothing would need building; only the content tells.
    fs::last_write_time(workshop.file("kernel", other), first_time - std::chrono::years(1));
    workshop.must_make(good);
    EXPECT_EQ(unpack(stream_in(workshop.output("loader.bin"), other.size())).output, other);

    workshop.file("kernel", kernel);
    workshop.must_make(good + " UART_BASE=0xBF000000");
    EXPECT_NE(workshop.output("loader.elf"), first);
    // The outputs of the other UART_BASE must look up to date too, so that only the changed
    // constant can cause the rebuild.
    ASSERT_TRUE(shell(postdate).ok);
    workshop.must_make(good);
    EXPECT_EQ(workshop.output("loader.elf"), first);

    // The same file, in the other role.
    const std::string both = workshop.file("both", compress(kernel));
    // As a kernel the compressed bytes are packed once more; as a stream they go in as they are.
    // The path and the content stay the same between the two builds, and the result equals the
    // first image only because compress() gives the same stream as the build.
    workshop.must_make("KERNEL=" + both);
    workshop.must_make("STREAM=" + both);
    EXPECT_EQ(workshop.output("loader.elf"), first);
}

TEST_F(Make, GivesTheSameBytesInAnyFolderAndWritesOnlyToBuild) {
    const Workshop elsewhere("elsewhere");
    const std::string arguments = copy_sources(elsewhere, kernel);
    // The listing holds the path and modification time of each entry. A new file shows up twice,
    // by its own line and by the time of its folder.
    const std::string listing = "find " + elsewhere.path("sources") + " -printf '%p %T@\\n'";
    const std::string before = shell(listing).output;

    // Earlier tests may have left other outputs in the shared folder.
    workshop.must_make(good);
    elsewhere.must_make(arguments);
    for (const char* name : OUTPUTS) {
        EXPECT_TRUE(elsewhere.output(name) == workshop.output(name)) << name;
    }
    EXPECT_EQ(shell(listing).output, before);
}

TEST_F(Make, FailsTheLinkForWhatTheEntryDoesNotSetUp) {
    // Both rows still define halt_system, so the link cannot fail merely for want of it. The first
    // has a variable with a starting value that the code changes; the second has a constructor
    // whose call to console_printf must happen at run time.
    const std::pair<const char*, const char*> rows[] = {
        {"int calls = 1; void halt_system() { for (;;) console_printf(\"\", ++calls); }",
         "nothing sets up writable data"},
        {"struct S { S() { console_printf(\"\"); } } s; void halt_system() {}",
         "nothing runs constructors"},
    };
    const Workshop edited("edited");
    const std::string arguments = copy_sources(edited, kernel);
    for (const auto& [code, says] : rows) {
        edited.file("sources/boot/halt.cpp",
                    bytes_of(std::string("#include \"console/print.h\"\n") + code));
        const Outcome outcome = edited.make(arguments);
        EXPECT_FALSE(outcome.ok) << code;
        EXPECT_THAT(outcome.output, HasSubstr(says));
    }
}

}  // namespace
