/*
 * Reads JSON into a document and turns the JSON library's exceptions into a ContentError, so that
 * callers test a bool instead of catching. read() takes in the whole file and leaves the rest to
 * parse(); pointerStep() spells keys for the error paths that callers put together.
 */
#include "platform/content/JsonFile.h"

#include <fstream>
#include <sstream>

namespace sb {

bool JsonFile::read(const std::filesystem::path& file, const std::string& shownName,
                    nlohmann::json& out, ContentError& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = {shownName, "", "cannot open the file"};
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = {shownName, "", "cannot read the file"};
        return false;
    }
    return parse(text.str(), shownName, out, error);
}

bool JsonFile::parse(std::string_view text, const std::string& shownName, nlohmann::json& out,
                     ContentError& error) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." without the
        // library's prefix.
        std::string what = e.what();
        // Both conditions must hold, so a message of any other shape stays whole. The 2 covers the
        // bracket and the space after it.
        if (size_t close = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        error = {shownName, "", what};
        return false;
    }
}

std::string JsonFile::pointerStep(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 1);
    out += '/';
    for (char c : key) {
        // The key "a/b~c" becomes "/a~1b~0c". Going through it once, character by character, keeps
        // the "~" of an inserted escape from being escaped again.
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace sb
