// The game as a player hears it: the real executable in a real window on a virtual display,
// real X input events (xdotool), and what the audio device received (SDL's disk driver writes
// every sample it is given to a file). Only the samples are judged, never the mixer's state.
// An automation script runs alongside only to say when a screen has come up; every press,
// click and drag is an X event.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "menus/MenuRig.h"
#include "platform/ui/UiSystem.h"
#include "support/VirtualDisplay.h"

namespace {

using sb::test::underCi;
using sb::test::VirtualDisplay;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 720;
constexpr int kRate = 48000;  // what the game asks of the device: float stereo at 48 kHz
constexpr double kSilent = 1e-4;
constexpr double kAudible = 0.01;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir =
            p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A child process with its standard output readable line by line; killed when dropped.
class Child {
  public:
    Child(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> env,
          const std::string& errFile) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(fds[0]);
            for (const auto& [k, v] : env)
                ::setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of output, or nothing once `seconds` pass or the child ends.
    std::optional<std::string> line(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || out_ < 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[1024];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) {
                ::close(out_);
                out_ = -1;
                continue;
            }
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

    void terminate() {
        if (pid_ <= 0 || exited_) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                exited_ = true;
                return;
            }
            sleepFor(0.1);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        exited_ = true;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

// Runs a tool to its end; its standard output.
std::string run(std::vector<std::string> argv) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return out;
}

// What the device has been given so far: SDL's disk driver appends float stereo frames.
class Speakers {
  public:
    explicit Speakers(fs::path file) : file_(std::move(file)) {}
    int64_t frames() const {
        std::error_code ec;
        const auto size = fs::file_size(file_, ec);
        return ec ? 0 : static_cast<int64_t>(size / 8);
    }
    // Root mean square over frames [from, to); NaN if the samples are not finite floats.
    double rms(int64_t from, int64_t to) const {
        std::ifstream in(file_, std::ios::binary);
        in.seekg(from * 8);
        std::vector<float> s(static_cast<size_t>(std::max<int64_t>(0, to - from)) * 2);
        in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 4));
        const size_t got = static_cast<size_t>(in.gcount()) / 4;
        if (got == 0) return std::nan("");
        double sum = 0;
        for (size_t i = 0; i < got; ++i) {
            if (!std::isfinite(s[i]) || std::fabs(s[i]) > 1.0f) return std::nan("");
            sum += static_cast<double>(s[i]) * s[i];
        }
        return std::sqrt(sum / static_cast<double>(got));
    }
    // Listens for `seconds` from now: the level of what came out meanwhile.
    double listen(double seconds) const {
        const int64_t from = frames();
        sleepFor(seconds);
        return rms(from, frames());
    }
    // The level of the first second-long stretch, within `seconds` from now, that is quiet (or
    // loud): a busy machine may take a few frames more to notice a window change, and the sound
    // already queued for the device still plays out meanwhile.
    double settles(bool loud, double seconds) const {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        double level = listen(1.0);
        while (!(loud ? level > kAudible : level < kSilent) && Clock::now() < until)
            level = listen(1.0);
        return level;
    }
    // The level over the `seconds` of samples that follow frame `from`, once they are there.
    double after(int64_t from, double seconds) const {
        const int64_t to = from + static_cast<int64_t>(seconds * kRate);
        for (int i = 0; i < 100 && frames() < to; ++i)
            sleepFor(0.05);
        return rms(from, to);
    }

  private:
    fs::path file_;
};

// Where the main menu's controls are on a 1280 x 720 window, from the menu's own layout.
struct MenuSpots {
    sb::Vec2 settings, musicLeft, musicRight, ambienceLeft, ambienceRight, close;
};

std::optional<MenuSpots> menuSpots() {
    menus_test::FreshInstall install{sb::test::contentRoots()};
    sb::test::TestWorld tw;
    sb::Input::of(tw.world()).setScreenSize(kScreenW, kScreenH);
    if (!menus_test::open(tw, "MainMenu")) return std::nullopt;
    sb::Scene& scene = *tw->activeScene();
    auto& ui = sb::UiSystem::of(tw.world());
    auto corners = [&](const char* path) -> std::optional<std::array<sb::Vec2, 4>> {
        sb::SceneObject* o = scene.findPath(path);
        if (!o) return std::nullopt;
        if (sb::SceneObject* panel = scene.findPath("/Canvas/SettingsPanel"))
            panel->setActive(true);
        tw.frame();
        return ui.screenCorners(tw.world(), *o);
    };
    auto centre = [](const std::array<sb::Vec2, 4>& c) { return (c[0] + c[2]) * 0.5f; };
    // A point at `along` of a bar's length, on its middle line (beyond 0..1 is off the bar).
    auto along = [](const std::array<sb::Vec2, 4>& c, float t) {
        return c[0] + (c[1] - c[0]) * t + (c[3] - c[0]) * 0.5f;
    };
    auto settings = corners("/Canvas/Settings");
    auto music = corners("/Canvas/SettingsPanel/Box/Music/Slider");
    auto ambience = corners("/Canvas/SettingsPanel/Box/Ambience/Slider");
    auto close = corners("/Canvas/SettingsPanel/Box/Close");
    if (!settings || !music || !ambience || !close) return std::nullopt;
    return MenuSpots{centre(*settings),       along(*music, -0.2f),   along(*music, 0.5f),
                     along(*ambience, -0.2f), along(*ambience, 0.5f), centre(*close)};
}

class RealWindowSound : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xclock"}) {
            if (onPath(tool)) continue;
            if (underCi()) FAIL() << tool << " is missing (scripts/install-deps.sh installs it)";
            GTEST_SKIP() << "no " << tool << " here";
        }
        display_.emplace(kScreenW, kScreenH);
        if (!display_->ok()) {
            if (underCi()) FAIL() << "Xvfb could not be started";
            GTEST_SKIP() << "Xvfb could not be started";
        }
        dir_ = fs::path(SHIFTBOT_BINARY_DIR) / "tests/realwindow" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        // Another window to turn to: the game loses the focus to it.
        other_ = std::make_unique<Child>(
            std::vector<std::string>{"xclock", "-geometry", "60x60+1210+650"}, Env{},
            (dir_ / "xclock.log").string());
        for (int i = 0; i < 50 && otherWindow_.empty(); ++i) {
            otherWindow_ =
                firstWord(run({"xdotool", "search", "--onlyvisible", "--class", "xclock"}));
            if (otherWindow_.empty()) sleepFor(0.1);
        }
    }

    using Env = std::vector<std::pair<std::string, std::string>>;

    static std::string firstWord(const std::string& text) {
        const size_t end = text.find_first_of(" \n");
        return text.substr(0, end);
    }

    // Starts the game in a window with the disk audio driver and an observing script; waits
    // for its window. The speakers' file is per run.
    std::unique_ptr<Child> startGame(const std::string& name, const std::string& script,
                                     std::vector<std::string> options) {
        const fs::path scriptFile = dir_ / (name + ".script");
        std::ofstream(scriptFile) << script;
        audio_ = dir_ / (name + ".raw");
        std::vector<std::string> argv = {SHIFTBOT_EXE, "--save-dir", (dir_ / "save").string(),
                                         "--script", scriptFile.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        auto game = std::make_unique<Child>(
            argv, Env{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio_.string()}},
            (dir_ / (name + ".log")).string());
        window_.clear();
        for (int i = 0; i < 600 && window_.empty(); ++i) {
            window_ =
                firstWord(run({"xdotool", "search", "--onlyvisible", "--name", "^Shiftbot$"}));
            if (window_.empty()) sleepFor(0.1);
        }
        return game;
    }

    std::string gameLog(const std::string& name) const {
        std::ifstream in(dir_ / (name + ".log"));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void focusGame() { run({"xdotool", "windowfocus", "--sync", window_}); }
    void focusOther() { run({"xdotool", "windowfocus", "--sync", otherWindow_}); }
    void key(const std::string& name) { run({"xdotool", "key", name}); }
    void moveTo(sb::Vec2 p) {
        run({"xdotool", "mousemove", "--window", window_, std::to_string(std::lround(p.x)),
             std::to_string(std::lround(p.y))});
    }
    void clickAt(sb::Vec2 p) {
        moveTo(p);
        sleepFor(0.1);
        run({"xdotool", "click", "1"});
    }
    void drag(sb::Vec2 from, sb::Vec2 to) {
        moveTo(from);
        sleepFor(0.1);
        run({"xdotool", "mousedown", "1"});
        for (int i = 1; i <= 5; ++i) {
            sleepFor(0.05);
            moveTo(from + (to - from) * (static_cast<float>(i) / 5.0f));
        }
        sleepFor(0.1);
        run({"xdotool", "mouseup", "1"});
    }

    std::optional<VirtualDisplay> display_;
    fs::path dir_, audio_;
    std::unique_ptr<Child> other_;
    std::string otherWindow_, window_;
};

TEST_F(RealWindowSound, MenuMusicVolumesInTheSettingsAShotAndSilenceWhileTheWindowIsAway) {
    auto spots = menuSpots();
    ASSERT_TRUE(spots) << "the main menu's settings controls are not where the test looks";
    ASSERT_FALSE(otherWindow_.empty()) << "xclock opened no window";

    // --- The main menu: music, silence while the window is away, the volumes set to 0. ---
    {
        // Each print tells the test that a screen is up (the values printed do not matter).
        auto game = startGame("menu",
                              "until scene == MainMenu within 120\n"
                              "wait 1\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "until active GameSettings.panel == true within 300\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "until prefs Settings.MusicVolume == 0 within 300\n"
                              "until prefs Settings.AmbienceVolume == 0 within 300\n"
                              "wait 1\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "wait 900\n",
                              {"--scene", "MainMenu"});
        ASSERT_FALSE(window_.empty()) << "no game window appeared\n" << gameLog("menu");
        ASSERT_TRUE(game->line(120)) << "the main menu did not come up\n" << gameLog("menu");
        focusGame();
        Speakers speakers(audio_);
        ASSERT_GT(speakers.frames(), 0) << "the audio device was never opened\n" << gameLog("menu");
        EXPECT_GT(speakers.listen(1.5), kAudible) << "music on the main menu";

        focusOther();
        EXPECT_LT(speakers.settles(false, 10), kSilent)
            << "silent while another window is in front";
        focusGame();
        EXPECT_GT(speakers.settles(true, 10), kAudible) << "the music is back with the window";

        clickAt(spots->settings);
        ASSERT_TRUE(game->line(60)) << "the settings did not open\n" << gameLog("menu");
        drag(spots->musicRight, spots->musicLeft);
        drag(spots->ambienceRight, spots->ambienceLeft);
        ASSERT_TRUE(game->line(60)) << "music and ambience volumes did not reach 0\n"
                                    << gameLog("menu");
        EXPECT_LT(speakers.settles(false, 10), kSilent) << "with the music at 0 the menu is quiet";
        clickAt(spots->close);
        game->terminate();
    }

    // --- Level 1 with those settings: silence until the first shot, sound within a second of
    // it, and a pause with silence when the window goes away. ---
    {
        auto game = startGame("play",
                              "until active startmission_QVD1.missionDialoge == true within 300\n"
                              // Start can be pressed once the loading panel over it is gone.
                              "until activeself \"/LevelRig/Canvas/LoadingPanel\" == false "
                              "within 300\n"
                              "wait 1\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "until enabled TimeController_QVD1 == true within 300\n"
                              "wait 1.5\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "until active GameDialogs_QVD1.paused == true within 300\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "wait 8\n"
                              "expect timescale == 0\n"
                              "expect active GameDialogs_QVD1.paused == true\n"
                              "print GlobalScripts::CurrLevelIndex\n"
                              "wait 900\n",
                              {"--level", "0"});
        ASSERT_FALSE(window_.empty()) << "no game window appeared\n" << gameLog("play");
        ASSERT_TRUE(game->line(300)) << "the briefing did not come up\n" << gameLog("play");
        focusGame();
        key("Return");
        ASSERT_TRUE(game->line(120)) << "the level did not start\n" << gameLog("play");
        Speakers speakers(audio_);
        EXPECT_LT(speakers.listen(1.0), kSilent)
            << "music and ambience at 0: nothing before the first shot";

        const int64_t fired = speakers.frames();
        run({"xdotool", "keydown", "space"});
        const double shot = speakers.after(fired, 1.0);
        run({"xdotool", "keyup", "space"});
        EXPECT_GT(shot, kAudible) << "the shot is heard within a second";

        focusOther();
        ASSERT_TRUE(game->line(60)) << "turning to another window did not pause the level\n"
                                    << gameLog("play");
        EXPECT_LT(speakers.settles(false, 10), kSilent)
            << "silent while another window is in front";
        focusGame();
        ASSERT_TRUE(game->line(60)) << "coming back resumed the level\n" << gameLog("play");
        game->terminate();
    }
}

}  // namespace
