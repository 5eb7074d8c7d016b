// The save folder as the player's machine can leave it: a second copy of the game started on
// it, and a disk that is full. The real executable in both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/Store.h"
#include "reliability/GameProcess.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Values = sb::Store::Values;

void writeProgress(const fs::path& dir, const Values& values) {
    sb::Store store(dir);
    for (const auto& [k, v] : values)
        ASSERT_TRUE(store.set(k, v));
    ASSERT_TRUE(store.flush());
}

std::map<std::string, std::string> folderBytes(const fs::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir))
        all[e.path().filename().string()] = readFile(e.path().string());
    return all;
}

std::optional<Values> savedIn(const fs::path& dir) {
    return sb::Store::parse(readFile((dir / sb::Store::kFileName).string()));
}

// The game started in the background with its output in files, for as long as the test runs.
class Background {
  public:
    Background(const std::vector<std::string>& args, const fs::path& output) {
        std::vector<std::string> argv = {gameExecutable()};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = output.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(127);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> cargs;
            for (auto& a : argv)
                cargs.push_back(a.data());
            cargs.push_back(nullptr);
            ::execv(cargs[0], cargs.data());
            ::_exit(127);
        }
    }
    ~Background() { stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

const std::string kLockedOut = std::string(sb::Store::kLockedOutMessage);

// Copy A wins the five levels of world 1 and plays on; copy B is started on the same folder,
// is told it will not save, plays (and "wins" and resets keys); A's progress is untouched by it.
TEST(TwoCopiesOfTheGame, TheSecondNeverChangesTheFirstsProgressAndSaysItWillNotSave) {
    const fs::path root = scratchDir("two-copies");
    const fs::path save = root / "save";
    writeProgress(save, {{"LevelOpen", 1}, {"Tank1", 1}, {"Tank2", 1}});
    std::string winsA;
    for (int level = 0; level < 5; ++level) {
        winsA +=
            "set GameDialogs_QVD1.diaCalled false\n"
            "set GlobalScripts::CurrLevelIndex " +
            std::to_string(level) +
            "\n"
            "call GameDialogs_QVD1.Dia_Success\n";
    }
    winsA +=
        "expect prefs Tank1 == 6\nexpect prefs LevelOpen == 2\n"
        "expect active SaveNotice.panel == false\n";
    // Plays on until the test stops it; one wait is at most a day of game time.
    for (int day = 0; day < 12; ++day)
        winsA += "wait 86400\n";
    writeFile((root / "a.script").string(), winsA);
    const std::vector<std::string> fixture = {
        "--headless", "--save-dir", save.string(), "--content", fixtures("reliability"),
        "--scene",    "Win"};
    std::vector<std::string> argsA = fixture;
    argsA.insert(argsA.end(), {"--script", (root / "a.script").string()});
    Background a(argsA, root / "a.log");

    // A's wins are saved at the end of the frame that made them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(savedIn(save) && savedIn(save)->count("Tank1") && savedIn(save)->at("Tank1") == 6 &&
             savedIn(save)->at("LevelOpen") == 2)) {
        ASSERT_TRUE(a.running()) << "copy A ended early: " << readFile((root / "a.log").string());
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "copy A never saved its wins";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto before = folderBytes(save);

    writeFile((root / "b.script").string(),
              "expect active SaveNotice.panel == true\n"
              "expect text SaveNotice.label == \"" +
                  kLockedOut +
                  "\"\n"
                  "expect value SaveNotice.shown == true\n"
                  "expect prefs Tank1 == 6\n"  // it plays with the progress saved so far
                  "set prefs Tank1 1\n"
                  "set prefs LevelOpen 1\n"
                  "set GlobalScripts::CurrLevelIndex 5\n"
                  "call GameDialogs_QVD1.Dia_Success\n"
                  "expect prefs Tank2 == 2\n"
                  "frames 120\n"
                  "expect active SaveNotice.panel == true\n");
    std::vector<std::string> argsB = fixture;
    argsB.insert(argsB.end(), {"--script", (root / "b.script").string()});
    Ended b = runGame(Launch{argsB});
    EXPECT_EQ(b.exitCode, 0) << b.all();
    EXPECT_NE(b.err.find(kLockedOut), std::string::npos) << b.all();
    EXPECT_TRUE(a.running());
    EXPECT_EQ(folderBytes(save), before) << "copy B touched the save folder";

    a.stop();
    sb::Store next(save);
    EXPECT_EQ(next.get("Tank1"), 6);
    EXPECT_EQ(next.get("LevelOpen"), 2);
    EXPECT_EQ(next.get("Tank2"), 1);
    EXPECT_EQ(next.saving(), sb::Store::Saving::Working);
}

// A small file system of its own as the save folder, mounted for the test and always unmounted.
class SmallDisk {
  public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        if (::geteuid() != 0) {
            why_ = "not root";
            return;
        }
        ::umount2(at_.c_str(), MNT_DETACH);  // one left by a run that died mounted
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") !=
            0) {
            why_ = std::string("mount failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Takes every free block.
    void fill() const {
        int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int err = errno;
        ::close(fd);
        ASSERT_EQ(err, ENOSPC);
        // Whatever a partial block left.
        fd = ::open((at_ / "filler2").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            while (::write(fd, block.data(), 1) > 0) {
            }
            ::close(fd);
        }
    }

  private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

const std::string kDiskFull =
    "Progress could not be saved: the disk is full. It is kept while the game runs and saved as "
    "soon as that works again.";

// A purchase on a full disk, in the real robot selection with a priced robot: the notice is up
// over the screen and stays up in the next one, the purchase holds in memory, and the folder
// keeps the money and the robot as they were, both of them.
TEST(SaveNoticeOffscreen, AFullDiskShowsTheNoticeOverEveryScreenAndSavesNeitherHalf) {
    const fs::path root = scratchDir("full-disk");
    const fs::path save = root / "save";
    SmallDisk disk(save);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small file system for the save folder (" << disk.why()
                     << "); ProgressOnAFullDisk covers a full disk with a file-size limit";
    }
    writeProgress(save, {{"Total_Currency", 1000}, {"LevelOpen", 1}});
    disk.fill();
    const auto before = folderBytes(save);

    const std::string shotSelection = (root / "full-disk-selection.png").string();
    const std::string shotNext = (root / "full-disk-next-screen.png").string();
    writeFile((root / "buy.script").string(),
              "frames 3\n"
              "expect scene == Player_Selection\n"
              "set PlayerSelection.Players_Price[1] 100\n"
              "call PlayerSelection.Right_Pressed\n"
              "frames 2\n"
              "click PlayerSelection.buy_Button\n"
              "frames 2\n"
              "click /Canvas/AreYouSure/Box/Yes\n"
              "frames 2\n"
              "expect prefs car1 == 1\n"
              "expect prefs Total_Currency == 900\n"
              "expect active SaveNotice.panel == true\n"
              "expect text SaveNotice.label == \"" +
                  kDiskFull +
                  "\"\n"
                  "screenshot " +
                  shotSelection +
                  "\n"
                  "call PlayerSelection.OnNext\n"
                  "frames 10\n"
                  "expect scene == Mode\n"
                  "expect active SaveNotice.panel == true\n"
                  "screenshot " +
                  shotNext + "\n");
    Ended run = runGame(Launch{{"--offscreen", "--save-dir", save.string(), "--scene",
                                "Player_Selection", "--script", (root / "buy.script").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.all();
    EXPECT_NE(run.err.find("changes kept in memory only"), std::string::npos) << run.all();
    EXPECT_TRUE(fs::exists(shotSelection));
    EXPECT_TRUE(fs::exists(shotNext));
    EXPECT_EQ(folderBytes(save), before);
    const auto saved = savedIn(save);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->at("Total_Currency"), 1000);
    EXPECT_EQ(saved->count("car1"), 0u);
}

}  // namespace
}  // namespace reliability
