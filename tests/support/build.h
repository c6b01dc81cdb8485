// Builds images with the real Makefile, as a user would. 'make test' sets the environment up.
#pragma once

#include "image/bytes.h"

struct Outcome {
    bool ok;
    std::string output;  // standard output and standard error
};

Outcome shell(const std::string& command);
std::string shell_word(const std::string& word);

// A file that 'make test' prepared, such as a kernel.
std::string prepared(const std::string& name);

// A scratch folder with a BUILD folder inside it.
class Workshop {
public:
    explicit Workshop(const std::string& name);

    // Writes a file into the folder and returns its path.
    std::string file(const std::string& name, const Bytes& content) const;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    Outcome make(const std::string& arguments) const;
    void must_make(const std::string& arguments) const;  // throws with make's output

    std::string output_path(const std::string& name) const { return path("build/" + name); }
    Bytes output(const std::string& name) const { return read_file(output_path(name)); }

private:
    std::string folder_;
};
