// Runs one golden playthrough (tests/golden/<name>.script) headless in a fresh save folder and
// compares what it printed -- its print and dump lines, the game's log lines in the order they
// came, and the exit code -- with the recorded trace (<name>.trace) line by line. A difference
// is a change of behaviour: the run fails and shows it as a unified diff.
//
//   golden_trace --shiftbot EXE --script S --trace T --work DIR [--record]
//
// --record writes the trace instead of comparing; only `make golden-record` passes it, for a
// change of behaviour that is meant. Header lines of a script: "#! args: <options>" (more
// command-line options; @FIXTURES@ stands for tests/fixtures).
//
// Numbers with a fraction are rounded to two decimals (-0 becomes 0) and the work folder is
// written as @WORK@ (the scripts' folder as @SCRIPTS@): the traces are the same for every build
// type, sanitizers included, and a refactor that moves a float's last bit does not count as a
// change, while a centimetre does.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string shiftbot, script, trace, work;
    bool record = false;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* into = a == "--shiftbot" ? &o.shiftbot
                            : a == "--script" ? &o.script
                            : a == "--trace"  ? &o.trace
                            : a == "--work"   ? &o.work
                                              : nullptr;
        if (a == "--record") {
            o.record = true;
        } else if (!into || i + 1 >= argc) {
            return false;
        } else {
            *into = argv[++i];
        }
    }
    return !o.shiftbot.empty() && !o.script.empty() && !o.trace.empty() && !o.work.empty();
}

// Splits "#! args:" text at blanks; the scripts' options need no quoting.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    if (from.empty()) return s;
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// Runs the game with both of its outputs into one pipe, so that log lines and printed lines
// keep the order they were written in (the game flushes after each print and dump).
bool run(const std::vector<std::string>& args, const std::string& dir, std::string& output,
         int& code) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            output.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWordChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

// Every number written with a fraction or an exponent ("12.3456", "-1e-07", "3.5e+02"), not
// one inside a word (a name like "v1.2b" stays), comes out with at most two decimals.
std::string roundNumbers(const std::string& line) {
    std::string out;
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const bool starts =
            (isDigit(line[i]) || (line[i] == '-' && i + 1 < n && isDigit(line[i + 1]))) &&
            (i == 0 || !isWordChar(line[i - 1]));
        if (!starts) {
            out += line[i++];
            continue;
        }
        size_t j = i + (line[i] == '-' ? 1 : 0);
        while (j < n && isDigit(line[j]))
            ++j;
        bool real = false;
        if (j + 1 < n && line[j] == '.' && isDigit(line[j + 1])) {
            real = true;
            ++j;
            while (j < n && isDigit(line[j]))
                ++j;
        }
        if (j + 1 < n && (line[j] == 'e' || line[j] == 'E')) {
            size_t k = j + 1;
            if (k < n && (line[k] == '+' || line[k] == '-')) ++k;
            if (k < n && isDigit(line[k])) {
                real = true;
                j = k;
                while (j < n && isDigit(line[j]))
                    ++j;
            }
        }
        // A number running on into a word ("1.5x", "2nd") is part of a name.
        if (j < n && isWordChar(line[j]) && line[j] != '.') {
            out.append(line, i, j - i);
            i = j;
            while (i < n && isWordChar(line[i]))
                out += line[i++];
            continue;
        }
        if (!real) {
            out.append(line, i, j - i);
            i = j;
            continue;
        }
        double v = std::strtod(line.substr(i, j - i).c_str(), nullptr);
        v = std::round(v * 100.0) / 100.0;
        if (v == 0) v = 0;  // no "-0"
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", v);
        std::string s = text;
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
        out += s;
        i = j;
    }
    return out;
}

std::string normalise(const std::string& raw, const std::string& work, const std::string& scripts,
                      int code) {
    std::string text = replaceAll(replaceAll(raw, work, "@WORK@"), scripts, "@SCRIPTS@");
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // A line that is a note (blanks, then "#") explains the lines around it; it is not
        // the game's state, so rewording one is no change of behaviour.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] == '#') continue;
        out += roundNumbers(line) + '\n';
    }
    out += "exit " + std::to_string(code) + '\n';
    return out;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f.flush());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::cerr << "usage: golden_trace --shiftbot EXE --script FILE --trace FILE --work DIR "
                     "[--record]\n";
        return 2;
    }
    std::error_code ec;
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work, ec);
    if (ec) {
        std::cerr << "cannot make " << o.work << ": " << ec.message() << '\n';
        return 2;
    }
    const std::string work = fs::canonical(o.work).string();
    const std::string script = fs::absolute(o.script).string();
    const std::string fixtures =
        fs::absolute(fs::path(script).parent_path() / ".." / "fixtures").lexically_normal();

    std::vector<std::string> args = {fs::absolute(o.shiftbot).string(),
                                     "--headless",
                                     "--save-dir",
                                     work + "/save",
                                     "--script",
                                     script};
    std::ifstream header(script);
    for (std::string line; std::getline(header, line);) {
        if (line.rfind("#! args: ", 0) != 0) continue;
        for (const std::string& w : words(replaceAll(line.substr(9), "@FIXTURES@", fixtures)))
            args.push_back(w);
    }

    std::string raw;
    int code = 0;
    if (!run(args, work, raw, code)) {
        std::cerr << "cannot run " << args[0] << ": " << std::strerror(errno) << '\n';
        return 2;
    }
    const std::string actual = normalise(raw, work, fs::path(script).parent_path().string(), code);
    if (o.record) {
        if (!writeFile(o.trace, actual)) {
            std::cerr << "cannot write " << o.trace << '\n';
            return 2;
        }
        std::cout << "recorded " << o.trace << '\n';
        return 0;
    }
    std::string expected;
    if (!readFile(o.trace, expected)) {
        std::cerr << "no recorded trace " << o.trace << " (record one with `make golden-record`)\n";
        return 1;
    }
    if (actual == expected) return 0;
    const std::string seen = work + "/actual.trace";
    writeFile(seen, actual);
    std::cout << "The playthrough " << script << " no longer gives its recorded trace.\n"
              << "If the change is meant, re-record with `make golden-record`.\n";
    std::cout.flush();
    const std::string diff = "diff -u '" + o.trace + "' '" + seen + "'";
    if (std::system(diff.c_str()) == -1) std::cout << "(diff could not run)\n";
    return 1;
}
