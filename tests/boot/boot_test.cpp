// Real images, from the real Makefile, on the simulated board.

#include <gmock/gmock.h>

#include <algorithm>

#include "image/text.h"
#include "sim/boot_loader.h"
#include "tests/support/build.h"
#include "tests/support/samples.h"

namespace sim {
void PrintTo(const Event& event, std::ostream* out) {
    *out << "{kind " << event.kind << ", " << hex(event.where) << ", " << hex(event.value) << "}";
}
}  // namespace sim

namespace {

using sim::Event;
using Events = std::vector<Event>;
using Words = std::vector<uint32_t>;

// The defaults and the layout's rules are spelled out here, so that a slip in layout.h shows.
constexpr uint32_t KERNEL = 0x80001000;
constexpr uint32_t LINK = 0x82000000;
constexpr uint32_t ROOM = LINK - KERNEL;

const sim::Options OPTIONS{.kernel_entry = KERNEL,
                           .uart_base = 0xBE000C00,
                           .arguments = {0x00000001, 0x80000002, 0xFFFFFFFF, 0x0BADF00D},
                           .status = 0x00400004,
                           .instruction_limit = 100'000'000};

const std::string BANNER =
    "\n\r\n\rQuorvel kernel loader for MIPS based SoC\n\rSelf-relocating LZMA boot stub\n\r";
const std::string STARTED =
    BANNER + "Decompressing kernel... done!\n\rStarting kernel at 80001000...\n\r\n\r";
const std::string HALTED = "\n\rSystem halted!\n\r";

struct Image {
    explicit Image(const Bytes& stream, const std::string& constants = "", uint32_t link = LINK) {
        static const Workshop workshop("boot");
        workshop.must_make("STREAM=" + workshop.file("stream", stream) + " " + constants);
        elf = workshop.output("loader.elf");
        raw = workshop.output("loader.bin");
        payload_end = link + raw.size();
        payload_start = payload_end - stream.size();
        globals_start = (payload_end + 31) / 32 * 32 + 0x80000;
        stack_top = globals_start + 32 + 0x2000;
    }

    // The raw image with a header that the build might have refused.
    Bytes with_header(uint8_t properties, uint64_t size) const {
        Bytes patched = raw;
        patched[payload_start - LINK] = properties;
        store_le(patched, payload_start - LINK + HEADER_SIZE_OFFSET, sizeof size, size);
        return patched;
    }

    Bytes elf, raw;
    uint32_t payload_start, payload_end, globals_start, stack_top;
};

Events operator+(Events events, const Events& more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

Events quieting(uint32_t status = 0x10400000) {
    const auto write = [](uint32_t number, uint32_t value) {
        return Event{Event::CP0_WRITE, number, value};
    };
    return {write(18, 0), write(19, 0), write(13, 0), write(12, status),
            {Event::EHB}, write(9, 0),  write(11, 0), {Event::EHB}};
}

Events flush(uint32_t start, uint32_t end) {
    Events events;
    for (uint32_t line = start / 32 * 32; line < end; line += 32) {
        events.insert(events.end(), {{Event::WRITEBACK_INV_D, line}, {Event::INVALIDATE_I, line}});
    }
    return events;
}

Events relocation(const Image& image, uint32_t link = LINK) {
    return flush(link, image.globals_start) + Events{{Event::SYNC}};
}

bool untouched(sim::Ram& ram, uint32_t start, uint32_t end) {
    return std::ranges::all_of(ram.span(start, end - start),
                               [&](uint8_t byte) { return byte == sim::Ram::noise_at(start++); });
}

Words words_at(sim::Ram& ram, uint32_t address, size_t count) {
    Words words;
    for (size_t i = 0; i < count; ++i) {
        words.push_back(load_le(ram.read(address + 4 * i, 4), 0, 4));
    }
    return words;
}

// One good image, with every kind of packet in its stream.
class Boot : public testing::Test {
protected:
    static const Image& good_image() {
        static const Image image(packets.stream());
        return image;
    }

    void expect_hand_off(const sim::Record& record, sim::Ram& ram) const {
        ASSERT_EQ(record.describe_ending(), "kernel entered") << record.console;
        EXPECT_EQ(record.console, STARTED);
        EXPECT_EQ(ram.read(KERNEL, kernel.size()), kernel);
        EXPECT_EQ(record.arguments, OPTIONS.arguments);
        EXPECT_EQ(record.sp, image.stack_top - 16);
    }

    static inline const PacketEncoder packets = random_packets(5000);
    const Image& image = good_image();
    const Bytes& kernel = packets.output();
    const uint32_t kernel_end = KERNEL + kernel.size();
};

TEST_F(Boot, TheDeliveredFileStartsItsKernelAndLeavesMemoryAsMapped) {
    sim::Ram ram;
    const Bytes reserve_source = ram.read(KERNEL + image.raw.size(), 0x80000);
    const sim::Record record = sim::boot_elf(ram, image.elf, OPTIONS);

    expect_hand_off(record, ram);
    EXPECT_EQ(record.events, quieting() + relocation(image) + flush(KERNEL, kernel_end));
    EXPECT_EQ(ram.read(LINK, image.raw.size()), image.raw);
    EXPECT_EQ(ram.read(image.payload_end, 0x80000), reserve_source);
    EXPECT_EQ(words_at(ram, image.globals_start, 8),
              (Words{image.payload_end - image.payload_start - 13, image.payload_start + 13, 1, 2,
                     2, image.stack_top, uint32_t(kernel.size()), KERNEL}));
    EXPECT_EQ(words_at(ram, image.stack_top, 7990), packets.counters());

    EXPECT_TRUE(untouched(ram, KSEG0_BASE, KERNEL));
    EXPECT_TRUE(untouched(ram, kernel_end, LINK));
    EXPECT_TRUE(untouched(ram, image.globals_start + 32, record.lowest_sp));
    EXPECT_TRUE(untouched(ram, image.stack_top - 16, image.stack_top));
    EXPECT_TRUE(untouched(ram, image.stack_top + 4 * 7990, KSEG0_BASE + sim::RAM_SIZE));
}

TEST_F(Boot, RelocatesFromAnyPlaceThatDoesNotOverlap) {
    const uint32_t just_below = LINK - (image.globals_start - LINK);
    for (const uint32_t address : {0x80000004, just_below, image.globals_start, 0x8300001C}) {
        SCOPED_TRACE(hex(address));
        sim::Ram ram;
        const sim::Record record = sim::boot_raw(ram, image.raw, address, OPTIONS);
        expect_hand_off(record, ram);
        EXPECT_EQ(record.events, quieting() + relocation(image) + flush(KERNEL, kernel_end));
    }
}

TEST_F(Boot, NeitherCopiesNorSyncsWhenLoadedAtItsLinkAddress) {
    sim::Ram ram;
    const sim::Record record = sim::boot_raw(ram, image.raw, LINK, OPTIONS);
    expect_hand_off(record, ram);
    EXPECT_EQ(record.events, quieting() + flush(KERNEL, kernel_end));
}

TEST_F(Boot, ChangesOnlyTheModeBitsAndCu0OfStatus) {
    const uint32_t rows[][2] = {
        {0, 0x10000000}, {0x0000001F, 0x10000000}, {0x1040FF01, 0x1040FF00}};
    for (const auto& [before, after] : rows) {
        SCOPED_TRACE(hex(before));
        sim::Options options = OPTIONS;
        options.status = before;
        sim::Ram ram;
        const sim::Record record = sim::boot_raw(ram, image.raw, LINK, options);
        EXPECT_EQ(record.events, quieting(after) + flush(KERNEL, kernel_end));
        EXPECT_EQ(record.status, after);
    }
}

TEST_F(Boot, HaltsOnABadHeaderBeforeDecodingAnything) {
    const struct {
        uint8_t properties;
        uint64_t size;
        uint32_t lc, lp, pb;
    } rows[] = {
        {225, 100, 0, 0, 0},        {255, 100, 0, 0, 0},      {109, 0, 1, 2, 2},
        {109, 1ull << 32, 1, 2, 2}, {109, ROOM + 1, 1, 2, 2}, {109, UINT64_MAX, 1, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "properties " << +row.properties << ", size " << row.size);
        sim::Ram ram;
        const sim::Record record =
            sim::boot_raw(ram, image.with_header(row.properties, row.size), LINK, OPTIONS);
        EXPECT_EQ(record.describe_ending(), "halted");
        EXPECT_EQ(record.console, BANNER + "Incorrect LZMA stream properties!\n\r" + HALTED);
        EXPECT_EQ(record.events, quieting());
        EXPECT_TRUE(untouched(ram, KERNEL, KERNEL + 0x1000));
        EXPECT_EQ(words_at(ram, image.globals_start + 4, 7),
                  (Words{image.payload_start + 13, row.lc, row.lp, row.pb, 0, uint32_t(row.size),
                         KERNEL}));
    }
}

TEST_F(Boot, HaltsOnADataErrorWithoutFlushing) {
    const PacketEncoder cut = PacketEncoder().literals("abcd").match(3, 2).match(0, 200);
    const struct {
        const char* name;
        Bytes stream;
        std::string written;
    } rows[] = {
        {"only a header", stream_header(KERNEL_PROPERTIES, 0, 9), ""},
        {"bad distance", PacketEncoder().literals("abcd").match(4, 5).stream(9), "abcd"},
        {"input runs out", first(cut.bytes_read() - 1, cut.stream()), "abcdab"},
    };
    for (const auto& [name, stream, written] : rows) {
        SCOPED_TRACE(name);
        sim::Ram ram;
        const sim::Record record = sim::boot_raw(ram, Image(stream).raw, LINK, OPTIONS);
        EXPECT_EQ(record.describe_ending(), "halted");
        EXPECT_EQ(record.console,
                  BANNER + "Decompressing kernel... failed, data error!\n\r" + HALTED);
        EXPECT_EQ(record.events, quieting());
        EXPECT_EQ(ram.read(KERNEL, written.size()), bytes_of(written));
        EXPECT_TRUE(untouched(ram, KERNEL + written.size(), KERNEL + 0x1000));
    }
}

TEST_F(Boot, FlushesTheDeclaredSizeEvenAfterAnEarlyEndMarker) {
    const Image early(PacketEncoder().literals("x").match(0, 39).end_marker().stream());
    for (const uint64_t size : {1ull, 32ull, 33ull, 65ull, 0xFF'00000040ull, 0ull + ROOM}) {
        SCOPED_TRACE(size);
        sim::Ram ram;
        const sim::Record record = sim::boot_raw(ram, early.with_header(109, size), LINK, OPTIONS);
        EXPECT_EQ(record.describe_ending(), "kernel entered");
        EXPECT_EQ(record.events, quieting() + flush(KERNEL, KERNEL + uint32_t(size)));
    }
}

TEST_F(Boot, DecodesWithTheLargestProbabilityArea) {
    const PacketEncoder largest = random_packets(2000, {.lc = 8, .lp = 4, .pb = 4});
    const Image built(largest.stream());
    sim::Ram ram;
    EXPECT_EQ(sim::boot_elf(ram, built.elf, OPTIONS).console, STARTED);
    EXPECT_EQ(ram.read(KERNEL, largest.output().size()), largest.output());
    EXPECT_TRUE(untouched(ram, built.stack_top + 12'590'296, KSEG0_BASE + sim::RAM_SIZE));
}

TEST_F(Boot, FollowsTheBuildConstants) {
    const uint32_t entry = 0x8010001C;
    const uint32_t link = 0x80C08020;
    const Image built(packets.stream(),
                      "KERNEL_LOAD_ADDR=0x8010001c STUB_LINK_ADDR=0x80C08020 UART_BASE=0xB8009FF8",
                      link);
    sim::Options options = OPTIONS;
    options.kernel_entry = entry;
    options.uart_base = 0xB8009FF8;
    sim::Ram ram;
    const sim::Record record = sim::boot_elf(ram, built.elf, options);

    EXPECT_THAT(record.console, testing::EndsWith("Starting kernel at 8010001c...\n\r\n\r"));
    EXPECT_EQ(record.describe_ending(), "kernel entered");
    EXPECT_EQ(ram.read(entry, kernel.size()), kernel);
    EXPECT_EQ(record.events,
              quieting() + relocation(built, link) + flush(entry, entry + kernel.size()));
}

TEST_F(Boot, AKernelRunsAndReportsItsArguments) {
    sim::Options options = OPTIONS;
    options.run_kernel = true;
    sim::Ram ram;
    const Image built(compress(read_file(prepared("demo-kernel.bin"))));
    const sim::Record record = sim::boot_elf(ram, built.elf, options);

    EXPECT_EQ(record.describe_ending(), "halted");
    EXPECT_EQ(record.console, STARTED + "Hello from the demo kernel!\n\r" +
                                  "a0=00000001 a1=80000002 a2=ffffffff a3=0badf00d\n\r");
}

}  // namespace
