// The Makefile's helper on the host. NAME=value passes on one of the user's make variables.
//
//   imagetool NAME=value... check                   refuse bad constants or a bad input
//   imagetool NAME=value... pack STREAM             write the stream that the image will carry
//   imagetool NAME=value... wrap RAW SYMBOLS ELF    write the delivered file
//   imagetool NAME=value... summary RAW SYMBOLS     print the sizes and the RAM needed

#include <cstdio>
#include <cstring>

#include "image/compress.h"
#include "image/linked.h"
#include "image/settings.h"
#include "image/text.h"
#include "image/wrapper.h"

namespace {

Bytes make_stream(const Settings& settings) {
    Bytes input = read_file(settings.input);
    if (settings.input_is_stream) {
        return input;
    }
    std::printf("Compressing %s (%s bytes)...\n", settings.input.c_str(),
                grouped(input.size()).c_str());
    std::fflush(stdout);
    return compress(input);
}

void run(const Settings& settings, const std::vector<std::string>& words) {
    const auto command_is = [&](const char* name, size_t files) {
        return words.size() == 1 + files && words[0] == name;
    };
    if (command_is("check", 0)) {
        settings.check();
    } else if (command_is("pack", 1)) {
        write_file(words[1], make_stream(settings));
    } else if (command_is("wrap", 3)) {
        const LinkedImage image(settings, words[1], words[2]);
        image.check();
        write_file(words[3], wrap_in_elf(image.raw(), settings.kernel_load_addr));
    } else if (command_is("summary", 2)) {
        LinkedImage(settings, words[1], words[2]).print_summary();
    } else {
        throw std::invalid_argument(
            "usage: imagetool NAME=value... check|pack|wrap|summary file...");
    }
}

}  // namespace

int main(int argc, char** argv) try {
    Settings settings;
    int next = 1;
    while (next < argc && std::strchr(argv[next], '=') != nullptr) {
        settings.assign(argv[next++]);
    }
    run(settings, {argv + next, argv + argc});
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
}
