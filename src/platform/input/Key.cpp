/*
 * Converts keys to their text names and back. Both directions share one table, built on first use
 * and indexed by the enum's value, so the order of Key and the order of the names must agree.
 * Parsing ignores case and also accepts aliases, but writing gives the canonical name: "esc" reads
 * as Key::Escape and is written as "Escape".
 */
#include "platform/input/Key.h"

#include <array>
#include <string>

namespace sb {
namespace {

struct Alias {
    const char* name;
    Key key;
};

// Canonical names of the keys after the letters, digits and function keys, in enum order.
constexpr std::array<const char*, kKeyCount - static_cast<int>(Key::Escape)> kNamed = {
    "Escape", "Return",    "Space",      "Tab",         "Backspace",    "Delete",  "Insert",
    "Home",   "End",       "PageUp",     "PageDown",    "Up",           "Down",    "Left",
    "Right",  "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus",  "Equals",    "Comma",      "Period",      "Slash"};

// Names without a side mean the left key: "Shift" gives LeftShift. These are accepted when parsing
// and never returned by keyName.
constexpr Alias kAliases[] = {{"Esc", Key::Escape},       {"Back", Key::Escape},
                              {"Enter", Key::Return},     {"UpArrow", Key::Up},
                              {"DownArrow", Key::Down},   {"LeftArrow", Key::Left},
                              {"RightArrow", Key::Right}, {"Shift", Key::LeftShift},
                              {"Ctrl", Key::LeftControl}, {"Control", Key::LeftControl},
                              {"Alt", Key::LeftAlt},      {"-", Key::Minus},
                              {"=", Key::Equals},         {",", Key::Comma},
                              {".", Key::Period},         {"/", Key::Slash}};

struct NameTable {
    std::array<std::string, kKeyCount> names;
    NameTable() {
        names[0] = "None";
        for (int i = 0; i < 26; ++i)
            names[static_cast<int>(Key::A) + i] = std::string(1, static_cast<char>('a' + i));
        for (int i = 0; i < 10; ++i)
            names[static_cast<int>(Key::Num0) + i] = std::string(1, static_cast<char>('0' + i));
        for (int i = 0; i < 12; ++i)
            names[static_cast<int>(Key::F1) + i] = "F" + std::to_string(i + 1);
        // A key added after Escape needs its name at the same place in kNamed. A missing entry
        // would leave a null pointer at the end, which must not be turned into a std::string.
        for (size_t i = 0; i < kNamed.size(); ++i)
            names[static_cast<int>(Key::Escape) + i] = kNamed[i];
    }
};

// Built on the first call and kept until the program exits, so the views keyName returns stay
// valid.
const NameTable& table() {
    static const NameTable t;
    return t;
}

// Folds only A to Z, independent of locale; other bytes must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    const auto& names = table().names;
    // Starts at 1 so that "None" is refused as an unknown name. Canonical names are tried before
    // the aliases.
    for (int i = 1; i < kKeyCount; ++i) {
        if (equalsIgnoreCase(name, names[i])) return static_cast<Key>(i);
    }
    for (const Alias& a : kAliases) {
        if (equalsIgnoreCase(name, a.name)) return a.key;
    }
    return std::nullopt;
}

std::string_view keyName(Key key) {
    int i = static_cast<int>(key);
    // Values outside the enum's range read as "None" instead of indexing past the table.
    if (i <= 0 || i >= kKeyCount) return table().names[0];
    return table().names[i];
}

}  // namespace sb
