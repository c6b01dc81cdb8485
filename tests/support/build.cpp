/*
 * Runs shell commands for the tests and returns their success and output. The make program and the
 * folder for prepared and scratch files come from environment variables, and a missing one throws.
 * Workshop sends its make calls through shell, with BUILD inside its own folder.
 */
#include "tests/support/build.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string from_environment(const std::string& name) {
    const char* const value = std::getenv(name.c_str());
    if (value == nullptr) {
        throw std::runtime_error(name + " is not set: run the tests through 'make test'");
    }
    return value;
}

}  // namespace

Outcome shell(const std::string& command) {
    // The parentheses make both redirections cover a compound command as a whole, and a command
    // that reads its input meets end of file instead of waiting.
    FILE* const pipe = popen(("(" + command + ") </dev/null 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        output += static_cast<char>(c);
    }
    return {.ok = pclose(pipe) == 0, .output = output};
}

std::string shell_word(const std::string& word) {
    std::string text = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so the quoting is closed and reopened
        // around an escaped quote: a'b becomes 'a'\''b'.
        text += c == '\'' ? "'\\''" : std::string(1, c);
    }
    return text + "'";
}

std::string prepared(const std::string& name) {
    return from_environment("QUORVEL_OBJ") + "/" + name;
}

Workshop::Workshop(const std::string& name) : folder_(prepared("scratch/" + name)) {
    // Clears what an earlier Workshop of the same name left, so two of one name can't be in use
    // together.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

std::string Workshop::file(const std::string& name, const Bytes& content) const {
    write_file(path(name), content);
    return path(name);
}

Outcome Workshop::make(const std::string& arguments) const {
    return shell(from_environment("QUORVEL_MAKE") + " BUILD=" + path("build") + " " + arguments);
}

void Workshop::must_make(const std::string& arguments) const {
    if (const Outcome outcome = make(arguments); !outcome.ok) {
        throw std::runtime_error("make " + arguments + " failed:\n" + outcome.output);
    }
}
