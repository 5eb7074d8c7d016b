/*
 * Splits a script line into words, puts words back together as text, and reads a word as a number.
 * split records on each token whether it was written wholly in quotes; join uses that mark to
 * quote the word again and number to refuse it.
 */
#include "app/ScriptLine.h"

#include <cmath>
#include <cstdlib>

namespace sb {

bool ScriptLine::split(std::string_view line, std::vector<ScriptToken>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size() || line[i] == '#') break;
        ScriptToken t;
        // Stays true only while every character comes from quotes: "a b" is quoted, but x="a b"
        // becomes the unquoted word x=a b.
        bool onlyQuoted = line[i] == '"';
        while (i < line.size() && !blank(line[i])) {
            if (line[i] != '"') {
                t.text += line[i++];
                onlyQuoted = false;
                continue;
            }
            ++i;  // opening quote
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    // An escaped character other than n or t stands for itself, which covers the
                    // quote and the backslash.
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    t.text += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        }
        t.quoted = onlyQuoted;
        out.push_back(std::move(t));
    }
    return true;
}

std::string ScriptLine::join(const std::vector<ScriptToken>& tokens, size_t from) {
    std::string s;
    for (size_t i = from; i < tokens.size(); ++i) {
        if (i > from) s += ' ';
        if (tokens[i].quoted) {
            s += '"';
            for (char c : tokens[i].text) {
                if (c == '"' || c == '\\') s += '\\';
                s += c;
            }
            s += '"';
        } else {
            s += tokens[i].text;
        }
    }
    return s;
}

bool ScriptLine::number(const ScriptToken& t, double& out) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.text.c_str(), &end);
    // The whole word must be consumed, so "12x" fails; isfinite refuses "inf", "nan" and
    // overflowing input such as "1e999".
    return end == t.text.c_str() + t.text.size() && std::isfinite(out);
}

}  // namespace sb
