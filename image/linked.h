// The image as the linker laid it out, and the limits that show only then.
#pragma once

#include "image/bytes.h"
#include "image/settings.h"

class LinkedImage {
public:
    // Takes the raw image and the stub's symbols, as 'nm -P' lists them.
    LinkedImage(const Settings& settings, const std::string& raw_path,
                const std::string& symbols_path);

    const Bytes& raw() const { return raw_; }

    // Refuses an image that could not boot from where the delivered file puts it.
    void check() const;

    // A few lines for the user: the sizes, and how far RAM must reach.
    void print_summary() const;

private:
    Settings settings_;
    Bytes raw_;
    uint32_t stub_size_;
    uint32_t kernel_size_;
    uint32_t copy_length_;  // what startup copies: the image and the reserve
    uint32_t ram_end_;      // physical: the end of the probability area
};
