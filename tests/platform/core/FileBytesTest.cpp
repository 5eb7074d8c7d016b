// The engine's one file reader: a whole file, or a fault saying why not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/FileBytes.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// Checks FileBytes::read against a small folder that is built anew for each test: a five-byte
// file, an empty file and a subfolder. The process id in the folder's name keeps test runs going
// on at the same time apart, and the constructor first clears whatever an earlier run with the
// same id left. One test checks the bytes of successful reads, the other the fault and message of
// failed ones.
class FileBytesRead : public ::testing::Test {
  protected:
    FileBytesRead() {
        dir = fs::temp_directory_path() / ("shiftbot-filebytes-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        // The length is given because the literal holds a zero byte; without it the string would
        // end after "a".
        std::ofstream(dir / "five.bin", std::ios::binary) << std::string("a\0b\nc", 5);
        std::ofstream(dir / "empty.bin", std::ios::binary);
    }
    ~FileBytesRead() override {
        // With an error code remove_all reports failure without throwing, which would end the
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(FileBytesRead, ReadsEveryByteOfTheFile) {
    FileBytes f = FileBytes::read(dir / "five.bin");
    ASSERT_TRUE(f) << f.error;
    EXPECT_EQ(f.bytes, (std::vector<uint8_t>{'a', 0, 'b', '\n', 'c'}));
    FileBytes empty = FileBytes::read(dir / "empty.bin");
    EXPECT_TRUE(empty);
    EXPECT_TRUE(empty.bytes.empty());
    // The limit is inclusive: a file of exactly that size is read.
    EXPECT_TRUE(FileBytes::read(dir / "five.bin", 5));
}

TEST_F(FileBytesRead, SaysWhyAFileCannotBeRead) {
    struct Case {
        fs::path file;
        std::uintmax_t limit;
        FileBytes::Fault fault;
        std::string error;
    };
    // The limit of 100 rules out size as the cause in the first two cases; the last is one byte
    // over its limit, 5 against 4.
    const Case cases[] = {
        {dir / "missing.bin", 100, FileBytes::Fault::Open,
         "cannot open " + (dir / "missing.bin").string()},
        {dir / "folder", 100, FileBytes::Fault::Open, "cannot open " + (dir / "folder").string()},
        {dir / "five.bin", 4, FileBytes::Fault::TooLarge, "five.bin: file too large"},
    };
    for (const Case& c : cases) {
        FileBytes f = FileBytes::read(c.file, c.limit);
        EXPECT_FALSE(f) << c.file;
        EXPECT_EQ(f.fault, c.fault) << c.file;
        EXPECT_EQ(f.error, c.error);
        EXPECT_TRUE(f.bytes.empty()) << c.file;
    }
}

}  // namespace
}  // namespace sb
