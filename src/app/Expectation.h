#pragma once

#include <string>
#include <vector>

#include "app/ScriptLine.h"

namespace sb {

class OperandResolver;
class World;

// A condition of the automation runner, as written after `expect` or `until`:
//   scene == City | buildindex == 5 | timescale == 0
//   text X == "0/5" | active X == true | activeself X == false | enabled X == true
//   value X < 200 | value X == 24 ~ 0.5 | prefs Tank1 == 2 | count TrafficCar >= 40
//   log "misionsucess" | log "levelopen*" | nolog "misionfail"
// Numbers are equal within 1e-4 unless `~ tolerance` says otherwise; two numbers that are
// equal within the tolerance are neither < nor > each other. Objects compare by name.
class Expectation {
  public:
    enum class Outcome { Holds, Fails, Error };

    // Parses tokens[from..]; false with `error` when it is not a condition.
    bool parse(const std::vector<ScriptToken>& tokens, size_t from, std::string& error);
    // Checks it now. `seen` is what was read (for the failure message); an operand that
    // does not resolve is an Error, not a failure.
    Outcome evaluate(World& world, const OperandResolver& resolver,
                     const std::vector<std::string>& logLines, std::string& seen,
                     std::string& error) const;
    const std::string& text() const { return text_; }
    // One line per kind of condition, "  USAGE   MEANING", then the comparisons: the help
    // of `expect` and `until`.
    static std::string usage();

  private:
    enum class Kind {
        Scene,
        BuildIndex,
        TimeScale,
        Text,
        Active,
        ActiveSelf,
        Enabled,
        Value,
        Prefs,
        Count,
        Log,
        NoLog
    };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    // Plain: `word OP VALUE`; Subject: `word SUBJECT OP VALUE`; Pattern: `word "PATTERN"`.
    enum class Shape { Plain, Subject, Pattern };
    struct KindInfo {
        const char* name;
        Kind kind;
        Shape shape;
        const char* usage;
        const char* meaning;
    };
    static const std::vector<KindInfo>& kinds();

    bool compareNumbers(double a, std::string& error, bool& holds) const;
    bool compareStrings(const std::string& a, std::string& error, bool& holds) const;
    bool compareBools(bool a, std::string& error, bool& holds) const;

    Kind kind_ = Kind::Scene;
    std::string subject_;  // operand, key, tag or log pattern
    Op op_ = Op::Eq;
    ScriptToken expected_;
    double tolerance_ = 1e-4;
    std::string text_;
};

}  // namespace sb
