// Starting the game: a new process of the game, from exec to the first frame it has drawn of the
// start screen (offscreen, so the GL context, shaders, sprites and the font are all made), against
// a new process of the same program that prints its help and leaves (the loader, the libraries'
// start-up and the exit alone). Wall time of the whole process, each start with a save folder of
// its own, as a player's first start has.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the game with these arguments, its output thrown away; false if it did not exit with 0.
bool runGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string game = SHIFTBOT_GAME;
    argv.push_back(game.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder for the runs' saves and script, removed afterwards.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("shiftbot-start-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "first-frame.script") << "print scene\n";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

template <class Args>
void timeStarts(benchmark::State& state, Args argsFor) {
    Scratch scratch;
    int run = 0;
    for (auto _ : state) {
        const std::vector<std::string> args = argsFor(scratch.dir, ++run);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = runGame(args);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) {
            state.SkipWithError("the game did not start and exit cleanly");
            return;
        }
    }
}

void BM_StartToFirstFrame(benchmark::State& state) {
    timeStarts(state, [](const fs::path& dir, int run) {
        return std::vector<std::string>{"--offscreen", "--script",
                                        (dir / "first-frame.script").string(), "--save-dir",
                                        (dir / ("save-" + std::to_string(run))).string()};
    });
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartOfAProcess(benchmark::State& state) {
    timeStarts(state, [](const fs::path&, int) { return std::vector<std::string>{"--help"}; });
}
BENCHMARK(BM_StartOfAProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
