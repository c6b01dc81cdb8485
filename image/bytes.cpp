#include "image/bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct Close {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, Close>;

[[noreturn]] void fail(const std::string& verb, const std::string& path) {
    const std::string reason = std::strerror(errno);
    throw std::runtime_error("cannot " + verb + " " + path + ": " + reason);
}

}  // namespace

Bytes read_file(const std::string& path, size_t at_most) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        fail("read", path);
    }
    Bytes bytes;
    uint8_t block[1 << 16];
    while (const size_t count =
               std::fread(block, 1, std::min(sizeof block, at_most - bytes.size()), file.get())) {
        bytes.insert(bytes.end(), block, block + count);
    }
    if (std::ferror(file.get())) {
        fail("read", path);
    }
    return bytes;
}

void write_file(const std::string& path, const Bytes& bytes) {
    const std::string draft = path + ".partial";
    File file(std::fopen(draft.c_str(), "wb"));
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, file.get()) != 1) ||
        std::fclose(file.release()) != 0 || std::rename(draft.c_str(), path.c_str()) != 0) {
        fail("write", path);
    }
}

uint64_t load_le(const Bytes& bytes, size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= uint64_t{bytes.at(offset + i)} << 8 * i;
    }
    return value;
}

void store_le(Bytes& bytes, size_t offset, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i) {
        bytes.at(offset + i) = static_cast<uint8_t>(value >> 8 * i);
    }
}
