#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/core/Assets.h"

namespace sb::test {

// A content folder of its own for one test, written file by file, made the content root while
// it lives and removed afterwards.
class ContentFolder {
  public:
    ContentFolder() {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("shiftbot-content-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        previous_ = Assets::contentRoot();
        Assets::setContentRoot(root_);
    }
    ~ContentFolder() {
        Assets::setContentRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    void write(std::string_view relative, std::string_view text) {
        auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

// Makes a folder the content root while it lives.
class ContentRoot {
  public:
    explicit ContentRoot(std::filesystem::path root) : previous_(Assets::contentRoot()) {
        Assets::setContentRoot(std::move(root));
    }
    ~ContentRoot() { Assets::setContentRoot(previous_); }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace sb::test
