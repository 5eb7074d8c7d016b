#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct TypeInfo;

// The registered names explained: every component type's fields and operations with what they
// take and what they mean, as `shiftbot --describe TYPE` prints them and as docs/names.md
// holds them. The texts come from the registrations themselves (`.describe(...)`), so the
// glossary cannot drift from the code.
class Glossary {
  public:
    explicit Glossary(std::vector<const TypeInfo*> types);  // any order; kept sorted by name

    // "Type.field" / "Type.op()" of every field and operation registered without a
    // description, in name order.
    std::vector<std::string> undescribed() const;
    // The types whose name is close to `name` (same letters in another case, a part of it, or
    // a few typing mistakes away), closest first, at most `limit`.
    std::vector<std::string> nearNames(std::string_view name, size_t limit = 5) const;
    const TypeInfo* find(std::string_view name) const;

    // One type: its base, then its fields (the bases' first) and its operations.
    void writeText(const TypeInfo& type, std::ostream& out) const;
    void writeMarkdown(const TypeInfo& type, std::ostream& out) const;
    // Every type, as docs/names.md.
    void writeAllText(std::ostream& out) const;
    void writeAllMarkdown(std::ostream& out) const;

    // `shiftbot --describe NAME`: 0 with the type written to `out`, or 1 with an error naming
    // the near names written to `err`.
    int describe(std::string_view name, bool markdown, std::ostream& out, std::ostream& err) const;

  private:
    std::vector<const TypeInfo*> types_;
};

}  // namespace sb
