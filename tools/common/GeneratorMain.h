#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gen {

// What a content generator does with one name it was asked for.
enum class Made { Written, Unknown, WriteFailed };

// One content generator: a tool that makes files named after entries of its book.
//   <tool> <output folder> <name>...   writes <folder>/<name><extension> for each name
//   <tool> --list                       prints the names it knows, one a line
// Exit status 0 when every file was written, 1 when a name was unknown or a file could not be
// written (the others are still made), 2 for a wrong command line.
struct Generator {
    std::string tool;       // "make_sprites"
    std::string kind;       // "sprite", for messages
    std::string extension;  // ".png"
    std::function<std::vector<std::string>()> names;
    std::function<Made(const std::string& name, const std::filesystem::path& file)> make;
};

int runGenerator(const Generator& generator, int argc, const char* const* argv);

}  // namespace gen
