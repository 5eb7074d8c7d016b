// The glossary of registered names: what --describe prints, the near names an unknown type
// gets, and the check that every field and operation has a description.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/Glossary.h"
#include "platform/core/Reflection.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Types made by hand, so the cases do not depend on what the game registers.
struct Types {
    // The glossary is given pointers to these three members, so a Types must stay in scope for as
    // long as its glossary is used. Each test keeps one in a local variable.
    TypeInfo base, gauge, state;

    Types() {
        base.name = "GaugeBase";
        // GaugeBase and FuelGauge_QVD1 have a create function while RaceState has none. It returns
        // null because the cases read only the registered facts and need no real component.
        base.create = [](SceneObject&) -> Component* { return nullptr; };
        base.fields.push_back(field("enabled", "true or false", "The gauge runs"));
        gauge.name = "FuelGauge_QVD1";
        // The lambda captures this, so a copy of the Types would still name the base inside the
        // object it was copied from.
        gauge.base = [this] { return &base; };
        gauge.create = base.create;
        gauge.fields.push_back(field("level", "a number", "How full the tank is, 0-1"));
        // The bar in the description is deliberate: in a Markdown table it would end the cell, so
        // the Markdown case looks for it escaped.
        FieldInfo needle = field("needle", "an object path", "The needle | its pivot");
        needle.required = true;
        gauge.fields.push_back(needle);
        // The empty description puts this field in the undescribed list, as the unset one of drain
        // does for that operation.
        gauge.fields.push_back(field("HourseCamPosition", "an object path", ""));
        OpInfo fill;
        fill.name = "fill";
        fill.arg = ArgKind::Float;
        fill.description = "Fills the tank to the given share";
        gauge.ops.push_back(fill);
        OpInfo drain;
        drain.name = "drain";
        gauge.ops.push_back(drain);
        state.name = "RaceState";
        FieldInfo laps = field("laps", "a whole number", "Laps driven");
        laps.isStatic = true;
        state.fields.push_back(laps);
    }
    // Leaves the flags at their defaults. A caller that needs required or isStatic sets it on the
    // returned copy before pushing it.
    static FieldInfo field(std::string name, std::string expected, std::string description) {
        FieldInfo f;
        f.name = std::move(name);
        f.expected = std::move(expected);
        f.description = std::move(description);
        return f;
    }
    // The order is deliberately not alphabetical, so the name order in the Markdown case has to
    // come from the glossary itself.
    Glossary glossary() const { return Glossary({&state, &gauge, &base}); }
};

TEST(Glossary, ListsEveryFieldAndOperationWithoutADescription) {
    Types t;
    // ElementsAre wants exactly these entries in this order, so a described field that slipped in
    // would fail too. An operation is told from a field by its parentheses.
    EXPECT_THAT(t.glossary().undescribed(),
                ElementsAre("FuelGauge_QVD1.HourseCamPosition", "FuelGauge_QVD1.drain()"));
}

TEST(Glossary, DescribesATypeWithItsBaseKindsAndFlags) {
    Types t;
    std::ostringstream out, err;
    EXPECT_EQ(t.glossary().describe("FuelGauge_QVD1", false, out, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("FuelGauge_QVD1 (a GaugeBase)\n"));
    // The base's fields come first, under their own heading.
    EXPECT_LT(text.find("fields of GaugeBase:\n  enabled"), text.find("fields:\n  level"));
    EXPECT_THAT(text, HasSubstr("level              How full the tank is, 0-1  [a number]\n"));
    EXPECT_THAT(text, HasSubstr("[an object path, required]"));
    // The operation has no expected text of its own: "a number" comes from ArgKind::Float.
    EXPECT_THAT(text, HasSubstr("operations:\n  fill               Fills the tank to the given "
                                "share  [a number]\n"));

    std::ostringstream state;
    EXPECT_EQ(t.glossary().describe("RaceState", false, state, err), 0);
    EXPECT_THAT(state.str(), HasSubstr("RaceState (class-wide state, reached in scripts as "
                                       "RaceState::field)"));
    EXPECT_THAT(state.str(), HasSubstr("[class-wide, a whole number]"));
}

TEST(Glossary, MarkdownKeepsEachEntryInItsTableCell) {
    Types t;
    std::ostringstream out;
    t.glossary().writeAllMarkdown(out);
    const std::string md = out.str();
    // The link target is the heading in lower case, as Markdown viewers commonly build anchors.
    EXPECT_THAT(md, HasSubstr("- [FuelGauge_QVD1](#fuelgauge_qvd1)\n"));
    EXPECT_THAT(md, HasSubstr("## FuelGauge_QVD1\n\nBased on [GaugeBase](#gaugebase)"));
    EXPECT_THAT(md,
                HasSubstr("| `needle` | an object path, required | The needle \\| its pivot |"));
    EXPECT_THAT(md, HasSubstr("| `fill` | a number | Fills the tank to the given share |"));
    // In name order: the reader finds a type where the alphabet puts it.
    EXPECT_LT(md.find("## FuelGauge_QVD1"), md.find("## GaugeBase"));
    EXPECT_LT(md.find("## GaugeBase"), md.find("## RaceState"));
}

struct Unknown {
    const char* asked;
    std::string expected;  // the error, as it is written
};

class GlossaryUnknown : public ::testing::TestWithParam<Unknown> {};

TEST_P(GlossaryUnknown, FailsNamingTheNearNames) {
    Types t;
    std::ostringstream out, err;
    EXPECT_EQ(t.glossary().describe(GetParam().asked, false, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), GetParam().expected);
}

// The near names cover a missing last character, a different case, and a part found in two names,
// which are joined with "or". Teleporter resembles none of the three, so its error points to
// --describe-all instead.
INSTANTIATE_TEST_SUITE_P(
    Names, GlossaryUnknown,
    ::testing::Values(Unknown{"FuelGauge_QVD",
                              "no component type is called \"FuelGauge_QVD\"; did you mean "
                              "FuelGauge_QVD1?\n"},
                      Unknown{"fuelgauge",
                              "no component type is called \"fuelgauge\"; did you mean "
                              "FuelGauge_QVD1?\n"},
                      Unknown{
                          "Gauge",
                          "no component type is called \"Gauge\"; did you mean FuelGauge_QVD1 or "
                          "GaugeBase?\n"},
                      Unknown{"Teleporter",
                              "no component type is called \"Teleporter\"; --describe-all lists "
                              "them all\n"}));

}  // namespace
}  // namespace sb
