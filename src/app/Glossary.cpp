#include "app/Glossary.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/core/Reflection.h"

namespace sb {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string fieldKind(const FieldInfo& f) {
    std::string kind = f.expected;
    if (f.isStatic) kind = "class-wide, " + kind;
    if (f.required) kind += ", required";
    return kind;
}

// A table cell: one line, and no bar that would end the cell early.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// The type and its bases, the type first.
std::vector<const TypeInfo*> chain(const TypeInfo& type) {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t = &type; t; t = t->baseType())
        out.push_back(t);
    return out;
}

std::string whatItIs(const TypeInfo& type) {
    const TypeInfo* base = type.baseType();
    if (!type.create && !base)
        return "class-wide state, reached in scripts as " + type.name + "::field";
    std::string s = base ? "a " + base->name : "a component";
    if (!type.create) s += ", not added by content itself (a base of other types)";
    return s;
}

}  // namespace

Glossary::Glossary(std::vector<const TypeInfo*> types) : types_(std::move(types)) {
    std::sort(types_.begin(), types_.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
}

const TypeInfo* Glossary::find(std::string_view name) const {
    for (const TypeInfo* t : types_) {
        if (t->name == name) return t;
    }
    return nullptr;
}

std::vector<std::string> Glossary::undescribed() const {
    std::vector<std::string> out;
    for (const TypeInfo* t : types_) {
        for (const FieldInfo& f : t->fields) {
            if (f.description.empty()) out.push_back(t->name + "." + f.name);
        }
        for (const OpInfo& o : t->ops) {
            if (o.description.empty()) out.push_back(t->name + "." + o.name + "()");
        }
    }
    return out;
}

std::vector<std::string> Glossary::nearNames(std::string_view name, size_t limit) const {
    const std::string want = lower(name);
    std::vector<std::pair<size_t, std::string>> scored;
    for (const TypeInfo* t : types_) {
        const std::string have = lower(t->name);
        size_t score = editDistance(want, have);
        // A part of a name: "Selection" finds every selection screen. Three letters at least,
        // so that a short type name does not turn up inside every long question.
        const bool part = want.size() >= 3 && have.find(want) != std::string::npos;
        if (part) score = std::min<size_t>(score, 1);
        if (part || score <= std::max<size_t>(2, want.size() / 4))
            scored.emplace_back(score, t->name);
    }
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (auto& [score, n] : scored) {
        if (out.size() == limit) break;
        out.push_back(n);
    }
    return out;
}

void Glossary::writeText(const TypeInfo& type, std::ostream& out) const {
    out << type.name << " (" << whatItIs(type) << ")\n";
    auto lines = chain(type);
    size_t width = 0;
    for (const TypeInfo* t : lines) {
        for (auto& f : t->fields)
            width = std::max(width, f.name.size());
        for (auto& o : t->ops)
            width = std::max(width, o.name.size());
    }
    auto pad = [&](const std::string& n) { return n + std::string(width - n.size() + 2, ' '); };
    // The bases' fields first, the order in which content and dump show them.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const TypeInfo* t = *it;
        if (t->fields.empty()) continue;
        out << (t == &type ? "fields:\n" : "fields of " + t->name + ":\n");
        for (auto& f : t->fields)
            out << "  " << pad(f.name) << f.description << "  [" << fieldKind(f) << "]\n";
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const TypeInfo* t = *it;
        if (t->ops.empty()) continue;
        out << (t == &type ? "operations:\n" : "operations of " + t->name + ":\n");
        for (auto& o : t->ops)
            out << "  " << pad(o.name) << o.description << "  [" << argKindName(o.arg) << "]\n";
    }
}

void Glossary::writeMarkdown(const TypeInfo& type, std::ostream& out) const {
    out << "## " << type.name << "\n\n";
    const TypeInfo* base = type.baseType();
    if (!type.create && !base) {
        out << "Class-wide state; a script reaches a field as `" << type.name << "::field`.\n\n";
    } else if (base) {
        out << "Based on [" << base->name << "](#" << lower(base->name)
            << "), whose fields and operations it has too"
            << (type.create ? "" : "; not added by content itself, only its derived types are")
            << ".\n\n";
    }
    if (!type.fields.empty()) {
        out << "| field | takes | meaning |\n|---|---|---|\n";
        for (auto& f : type.fields)
            out << "| `" << f.name << "` | " << cell(fieldKind(f)) << " | " << cell(f.description)
                << " |\n";
        out << '\n';
    }
    if (!type.ops.empty()) {
        out << "| operation | takes | does |\n|---|---|---|\n";
        for (auto& o : type.ops)
            out << "| `" << o.name << "` | " << argKindName(o.arg) << " | " << cell(o.description)
                << " |\n";
        out << '\n';
    }
    if (type.fields.empty() && type.ops.empty()) out << "No fields or operations of its own.\n\n";
}

void Glossary::writeAllText(std::ostream& out) const {
    bool first = true;
    for (const TypeInfo* t : types_) {
        if (!first) out << '\n';
        first = false;
        writeText(*t, out);
    }
}

void Glossary::writeAllMarkdown(std::ostream& out) const {
    out << "# Names\n\n"
           "Every component type that content and automation scripts can name, with its fields "
           "and operations and what they mean. In content a field is a key of the component's "
           "entry and an operation is what a button binds; in a script `Type.field` reads or "
           "sets a field, `Type::field` a class-wide one, and `call Type.op ARG` runs an "
           "operation. `dump --describe` shows the same texts beside a scene's values.\n\n"
           "Written by `shiftbot --describe-all --markdown` from the registrations in the code; "
           "do not edit it by hand.\n\n";
    for (const TypeInfo* t : types_)
        out << "- [" << t->name << "](#" << lower(t->name) << ")\n";
    out << '\n';
    for (const TypeInfo* t : types_)
        writeMarkdown(*t, out);
}

int Glossary::describe(std::string_view name, bool markdown, std::ostream& out,
                       std::ostream& err) const {
    if (const TypeInfo* t = find(name)) {
        if (markdown)
            writeMarkdown(*t, out);
        else
            writeText(*t, out);
        return 0;
    }
    err << "no component type is called \"" << name << "\"";
    auto near = nearNames(name);
    if (near.empty()) {
        err << "; --describe-all lists them all\n";
        return 1;
    }
    err << "; did you mean ";
    for (size_t i = 0; i < near.size(); ++i)
        err << (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") << near[i];
    err << "?\n";
    return 1;
}

}  // namespace sb
