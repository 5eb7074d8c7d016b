#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sb {

// One line of an automation script, split into words. Words are separated by blanks; a word
// in double quotes may hold blanks and the escapes \" \\ \n \t; `#` at the start of a word
// begins a comment (so `Type#2.field` is one word).
struct ScriptToken {
    std::string text;
    bool quoted = false;  // written in quotes: always a string, never a number or a name
};

class ScriptLine {
  public:
    // False (with `error`) for an unterminated quote.
    static bool split(std::string_view line, std::vector<ScriptToken>& out, std::string& error);
    // The words from `from` on, joined with single blanks (quoted words quoted again).
    static std::string join(const std::vector<ScriptToken>& tokens, size_t from);
    // A number operand: an unquoted word that is a finite number as a whole ("2.5", "-3",
    // "1e-4"); false, with `out` unspecified, for anything else. Every command and expectation
    // reads numbers through this one, so they all accept the same spellings.
    static bool number(const ScriptToken& t, double& out);
};

}  // namespace sb
