#pragma once

#include <string>

namespace sb {

// What was wrong with a content file: the file, where in it (a JSON pointer such as
// "/objects/2/components/0/speed", empty for the whole file) and what was expected.
struct ContentError {
    std::string file;
    std::string jsonPath;
    std::string message;

    bool empty() const { return message.empty(); }
    std::string text() const {
        std::string t = file;
        if (!jsonPath.empty()) t += (t.empty() ? "" : ": ") + jsonPath;
        if (!message.empty()) t += (t.empty() ? "" : ": ") + message;
        return t;
    }
};

}  // namespace sb
