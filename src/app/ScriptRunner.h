#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/OperandResolver.h"
#include "app/ScriptLine.h"

namespace sb {

class World;

// Runs an automation script against a World, one command a line. The commands are the table
// in commands() (`help` prints it with each one's usage), among them:
//   frames N | wait SECONDS | click X | call X.op [ARG] | key K | stick NAME X Y
//   expect CONDITION | until CONDITION within SECONDS | set OPERAND VALUE | print OPERAND
//   dump | screenshot FILE
// `click` and `key` run the frames they need, so the next line sees what they did. A failed
// `expect` prints what it saw and the run goes on (it ends with exit code 1); a failed
// `until` or `click` ends the run with code 1, since what follows would only test the wrong
// state. Anything the runner does not understand (a command, an operand, a value) ends the
// run with code 2: a script never passes by accident.
class ScriptRunner {
  public:
    enum class Status { Ok, Failed, Error, Ended };
    struct Host {
        std::function<bool()> frame;  // one frame; false once the game has ended
        float frameTime = 1.0f / 60;
        // Saves the last frame as PNG; null when the run has no renderer.
        std::function<bool(const std::string& file, std::string& error)> screenshot;
    };

    ScriptRunner(World& world, Host host, std::ostream& out, std::ostream& err);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The whole script, each line run as it is read; the process exit code: 0 all held,
    // 1 a failure, 2 a script error (a line that cannot be read, or is longer than
    // kMaxLineLength, included). A game that ends before the script does is a failure.
    int run(std::istream& script, const std::string& name);
    // One line (`lineNumber` for messages).
    Status runLine(std::string_view line, int lineNumber = 0);

    bool anyFailed() const { return anyFailed_; }

    static constexpr size_t kMaxLineLength = 1 << 16;
    // The longest wait a script may ask for (`wait`, `until ... within`), and the longest
    // soak: a day of game time. More is a mistake, which would keep a run busy for days.
    static constexpr double kMaxSeconds = 86'400;
    // Every command with its usage and meaning, then the conditions: what `help` prints.
    static std::string usage();

    // Log lines since the runner was made (the start of the run).
    const std::vector<std::string>& logLines() const { return logLines_; }

  private:
    using Tokens = std::vector<ScriptToken>;
    enum class Read { Line, End, TooLong, Error };
    static Read readLine(std::istream& in, std::string& line, std::string& why);
    Status frames(int n);
    Status error(const std::string& message);
    Status failure(const std::string& message);
    int framesFor(double seconds) const;
    // "" when `t` is a number of seconds a script may wait (0 to kMaxSeconds), else why not.
    std::string secondsError(const char* what, const ScriptToken& t, double& seconds) const;

    Status cmdFrames(const Tokens& t);
    Status cmdWait(const Tokens& t);
    Status cmdClick(const Tokens& t);
    Status cmdCall(const Tokens& t);
    Status cmdKey(const Tokens& t);
    Status cmdStick(const Tokens& t);
    Status cmdMouse(const Tokens& t);
    Status cmdFocus(const Tokens& t);
    Status cmdExpect(const Tokens& t);
    Status cmdUntil(const Tokens& t);
    Status cmdSet(const Tokens& t);
    Status cmdPrint(const Tokens& t);
    Status cmdScreenshot(const Tokens& t);
    Status cmdDump(const Tokens& t);
    Status cmdHelp(const Tokens& t);

    struct Command {
        const char* name;
        Status (ScriptRunner::*run)(const Tokens&);
        const char* usage;
        const char* meaning;
    };
    static const std::vector<Command>& commands();

    // A literal of a script (number, true/false, "text", null, [1, 2, 3], an object path).
    bool parseValue(const Tokens& t, size_t from, const Value& like, Value& out,
                    std::string& err) const;

    World& world_;
    Host host_;
    std::ostream& out_;
    std::ostream& err_;
    OperandResolver resolver_;
    std::string name_ = "script";
    std::string where_;  // "file:line: " of the line running
    bool anyFailed_ = false;
    std::vector<std::string> logLines_;
    int sink_;
};

}  // namespace sb
