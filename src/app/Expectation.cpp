/*
 * Parses one condition of an automation script and tests it against the running game. parse()
 * looks up the first word in kinds(), whose shape decides which tokens must follow, and stores the
 * kind, subject, comparison, expected token and tolerance. evaluate() then reads the current value
 * from the World, the saved progress or the log lines, describes it in `seen` and mostly leaves
 * the verdict to a compare helper. Those helpers return whether the comparison makes sense and put
 * its result in `holds`, which keeps Error apart from Fails. evaluate() relies on a parse() that
 * succeeded; it changes no member, so a condition can be tested repeatedly.
 */
#include "app/Expectation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "app/OperandResolver.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"

namespace sb {

namespace {

// Only the bare words count: a quoted "true" is a text. `out` is left alone on failure.
bool parseBool(const ScriptToken& t, bool& out) {
    if (t.quoted) return false;
    if (t.text == "true") return out = true, true;
    if (t.text == "false") return out = false, true;
    return false;
}

// In the order of Expectation::Op.
constexpr const char* kOps[] = {"==", "!=", "<", "<=", ">", ">="};

const char* opText(int op) {
    return kOps[op];
}

// The `text` of a label: the component itself when it has one, else the first component of
// the object that does (a Text, found through reflection so that any label type works).
bool readText(const Operand& x, std::string& out, std::string& error) {
    // An operand that is already a string is taken as it is, with no search for a label.
    if (auto* s = x.value.as<std::string>()) return out = *s, true;
    // False means "not this one" (no type, no `text` field, or a field that holds no string), so
    // the caller can go on to the next candidate.
    auto readFrom = [&](Component& c) {
        const FieldInfo* f = c.type() ? c.type()->field("text") : nullptr;
        if (!f) return false;
        Value v = f->get(&c);
        auto* s = v.as<std::string>();
        if (!s) return false;
        out = *s;
        return true;
    };
    if (Component* c = x.component(); c && readFrom(*c)) return true;
    SceneObject* o = x.object();
    if (!o) {
        error = "not a label: " + x.value.toString();
        return false;
    }
    // When no type called Text is registered, the loop accepts any component with a string field
    // `text`. The first match in component order wins.
    const TypeInfo* textType = TypeRegistry::get().find("Text");
    for (auto& c : o->allComponents()) {
        if (c->isDestroyed() || !c->type()) continue;
        if ((!textType || c->type()->isA(*textType)) && readFrom(*c)) return true;
    }
    error = o->path() + " has no Text";
    return false;
}

}  // namespace

// Built once, on first use, and shared by parse() and usage(). A new condition needs a row here
// and a case in evaluate(), plus one in parse() if its expected value can be checked early.
const std::vector<Expectation::KindInfo>& Expectation::kinds() {
    // The conditions a script can write, with the usage that `help` prints and that names
    // them in the error for an unknown one.
    static const std::vector<KindInfo> table = {
        {"scene", Kind::Scene, Shape::Plain, "scene == NAME", "the active scene"},
        {"buildindex", Kind::BuildIndex, Shape::Plain, "buildindex == N",
         "the active scene's build index"},
        {"timescale", Kind::TimeScale, Shape::Plain, "timescale == N", "the time scale"},
        {"text", Kind::Text, Shape::Subject, "text X == \"TEXT\"", "the text of label X"},
        {"active", Kind::Active, Shape::Subject, "active X == true",
         "object X is active in the tree"},
        {"activeself", Kind::ActiveSelf, Shape::Subject, "activeself X == true",
         "object X's own active flag"},
        {"enabled", Kind::Enabled, Shape::Subject, "enabled X == true", "component X is enabled"},
        {"value", Kind::Value, Shape::Subject, "value X < N [~ TOLERANCE]",
         "a field's value (numbers within 1e-4 unless ~ says otherwise)"},
        {"prefs", Kind::Prefs, Shape::Subject, "prefs KEY == N", "a key of the saved progress"},
        {"count", Kind::Count, Shape::Subject, "count TAG >= N", "active objects with that tag"},
        {"log", Kind::Log, Shape::Pattern, "log \"LINE\" | log \"PREFIX*\"",
         "a log line since the run began"},
        {"nolog", Kind::NoLog, Shape::Pattern, "nolog \"LINE\"", "no such log line"},
    };
    return table;
}

std::string Expectation::usage() {
    std::string out;
    for (const KindInfo& k : kinds()) {
        std::string line = "  " + std::string(k.usage);
        // Pads the usage so that the meanings line up at column 34: "  scene == NAME" has 15
        // characters and gets 19 blanks. A usage too long for the column still gets one blank.
        line.resize(std::max<size_t>(line.size() + 1, 34), ' ');
        out += line + k.meaning + "\n";
    }
    std::string ops;
    for (const char* o : kOps)
        ops += (ops.empty() ? "" : " ") + std::string(o);
    return out + "  comparisons: " + ops + "\n";
}

// `from` is the index of the condition's first word. For `value X < 5 ~ 0.5` with from 0, the
// subject is token 1, the comparison token 2, the expected value token 3, and the tolerance tokens
// 4 and 5. Members are filled along the way, so after a failure the object holds a partial
// condition that must not be evaluated.
bool Expectation::parse(const std::vector<ScriptToken>& t, size_t from, std::string& error) {
    text_ = ScriptLine::join(t, from);
    if (from >= t.size()) {
        error = "expected a condition";
        return false;
    }
    const std::string& word = t[from].text;
    size_t i = from + 1;
    const KindInfo* info = nullptr;
    for (const KindInfo& k : kinds()) {
        if (!t[from].quoted && word == k.name) info = &k;
    }
    if (!info) {
        std::string names;
        for (const KindInfo& k : kinds())
            names += (names.empty() ? "" : ", ") + std::string(k.name);
        error = "unknown condition \"" + word + "\" (" + names + ")";
        return false;
    }
    kind_ = info->kind;
    if (info->shape == Shape::Pattern) {
        // A pattern is exactly one token, with no comparison after it, so this shape returns
        // before the comparison code.
        if (i + 1 != t.size()) {
            error = word + " takes one line pattern, e.g. " + word + " \"levelopen*\"";
            return false;
        }
        subject_ = t[i].text;
        return true;
    }
    if (info->shape == Shape::Subject) {
        if (i >= t.size()) {
            error = word + " needs what to look at";
            return false;
        }
        // Stored unchecked: whether it names something is found out in evaluate(), since objects
        // can come and go while the script runs.
        subject_ = t[i++].text;
    }
    // Two tokens must be left, the comparison and its value.
    if (i + 1 >= t.size()) {
        error = "expected a comparison such as == 1";
        return false;
    }
    bool opKnown = false;
    for (size_t k = 0; k < std::size(kOps); ++k) {
        if (t[i].text == kOps[k] && !t[i].quoted) {
            // The position in kOps is the enum value, so reordering either one alone would
            // silently swap comparisons.
            op_ = static_cast<Op>(k);
            opKnown = true;
        }
    }
    if (!opKnown) {
        std::string names;
        for (const char* o : kOps)
            names += (names.empty() ? "" : ", ") + std::string(o);
        error = "unknown comparison \"" + t[i].text + "\" (" + names + ")";
        return false;
    }
    // Kept as a token, not as text, because the quotes matter later: null and true are special
    // only without them.
    expected_ = t[i + 1];
    i += 2;
    if (i < t.size()) {
        // Whatever follows the value must be `~` and one number of at least 0, and nothing more.
        // Only compareNumbers() reads the tolerance.
        if (t[i].text != "~" || i + 2 != t.size() || !ScriptLine::number(t[i + 1], tolerance_) ||
            tolerance_ < 0) {
            error = "unexpected \"" + ScriptLine::join(t, i) + "\" (a tolerance is ~ 0.5)";
            return false;
        }
    }
    bool b;
    double d;
    // Checks the expected value against the kind now, so that a mistake shows up when the
    // condition is parsed and not when it is first tested. Numbers are only tried here;
    // compareNumbers() converts the token again.
    switch (kind_) {
        case Kind::Active:
        case Kind::ActiveSelf:
        case Kind::Enabled:
            if (!parseBool(expected_, b) || (op_ != Op::Eq && op_ != Op::Ne)) {
                error = word + " compares with == true or == false";
                return false;
            }
            break;
        case Kind::BuildIndex:
        case Kind::TimeScale:
        case Kind::Prefs:
        case Kind::Count:
            if (!ScriptLine::number(expected_, d)) {
                error = word + " compares with a number, not \"" + expected_.text + "\"";
                return false;
            }
            break;
        case Kind::Scene:
        case Kind::Text:
            if (op_ != Op::Eq && op_ != Op::Ne) {
                error = word + " compares with == or !=";
                return false;
            }
            break;
        // Kind::Value lands here: the type of its field is known only once it is read, so
        // evaluate() judges the comparison.
        default:
            break;
    }
    return true;
}

bool Expectation::compareNumbers(double a, std::string& error, bool& holds) const {
    double b;
    if (!ScriptLine::number(expected_, b)) {
        error = "cannot compare a number with \"" + expected_.text + "\"";
        return false;
    }
    // The tolerance also moves the ordered comparisons, so that exactly one of <, == and > holds
    // for ordinary numbers. With 10 expected and a tolerance of 0.5, 9.7 counts as equal: <= holds
    // and < does not. 9.4 lies outside the band, so < holds.
    const bool equal = std::fabs(a - b) <= tolerance_;
    switch (op_) {
        case Op::Eq:
            holds = equal;
            break;
        case Op::Ne:
            holds = !equal;
            break;
        case Op::Lt:
            holds = !equal && a < b;
            break;
        case Op::Le:
            holds = equal || a < b;
            break;
        case Op::Gt:
            holds = !equal && a > b;
            break;
        case Op::Ge:
            holds = equal || a > b;
            break;
    }
    return true;
}

bool Expectation::compareStrings(const std::string& a, std::string& error, bool& holds) const {
    if (op_ != Op::Eq && op_ != Op::Ne) {
        error = std::string("cannot compare a text with ") + opText(static_cast<int>(op_));
        return false;
    }
    // The second == turns the answer round for !=: differing texts give false == false, which
    // holds.
    holds = (a == expected_.text) == (op_ == Op::Eq);
    return true;
}

bool Expectation::compareBools(bool a, std::string& error, bool& holds) const {
    bool b;
    // Repeats the check made in parse() because a `value` condition on a bool field arrives here
    // with its comparison still unchecked.
    if (!parseBool(expected_, b) || (op_ != Op::Eq && op_ != Op::Ne)) {
        error = "compare true or false with == or !=";
        return false;
    }
    holds = (a == b) == (op_ == Op::Eq);
    return true;
}

Expectation::Outcome Expectation::evaluate(World& world, const OperandResolver& resolver,
                                           const std::vector<std::string>& logLines,
                                           std::string& seen, std::string& error) const {
    bool holds = false;
    bool ok = true;
    // On failure the case only has to break: `ok` is already false and the resolver has been
    // handed `error` to explain why.
    auto operand = [&](Operand& x) {
        if (resolver.resolve(subject_, x, error)) return true;
        ok = false;
        return false;
    };
    switch (kind_) {
        case Kind::Scene: {
            Scene* s = world.activeScene();
            // Without an active scene `seen` gets a placeholder for the reader, which is not the
            // text that is compared.
            seen = s ? s->name() : "(no scene)";
            ok = compareStrings(s ? s->name() : "", error, holds);
            break;
        }
        case Kind::BuildIndex: {
            Scene* s = world.activeScene();
            // -1 stands for no active scene, so `buildindex == -1` holds then.
            int index = s ? s->buildIndex() : -1;
            seen = std::to_string(index);
            ok = compareNumbers(index, error, holds);
            break;
        }
        case Kind::TimeScale:
            seen = Value(static_cast<double>(world.timeScale())).toString();
            ok = compareNumbers(world.timeScale(), error, holds);
            break;
        case Kind::Prefs: {
            // A malformed key is an Error before Prefs is asked, so it cannot pass for a condition
            // that merely fails.
            if (!Store::validKey(subject_)) {
                error = "not a store key: " + subject_;
                return Outcome::Error;
            }
            int32_t v = Prefs::GetInt(subject_);
            seen = std::to_string(v);
            ok = compareNumbers(v, error, holds);
            break;
        }
        case Kind::Count: {
            size_t n = world.findAllWithTag(subject_).size();
            seen = std::to_string(n);
            ok = compareNumbers(static_cast<double>(n), error, holds);
            break;
        }
        case Kind::Log:
        case Kind::NoLog: {
            // Only a star at the very end is special; elsewhere it is an ordinary character.
            // "levelopen*" looks for lines starting with "levelopen", and a lone "*" matches any
            // line.
            const bool prefix = !subject_.empty() && subject_.back() == '*';
            const std::string want = prefix ? subject_.substr(0, subject_.size() - 1) : subject_;
            const std::string* found = nullptr;
            for (const std::string& line : logLines) {
                // rfind() with position 0 can match only at the start of the line, which makes it
                // a prefix test that does not scan the rest.
                if (prefix ? line.rfind(want, 0) == 0 : line == want) {
                    found = &line;
                    break;
                }
            }
            seen = found ? "the line \"" + *found + "\"" : "no such line";
            // For `log` a found line makes the condition hold; for `nolog` the same line makes it
            // fail.
            holds = (found != nullptr) == (kind_ == Kind::Log);
            break;
        }
        case Kind::Text: {
            Operand x;
            if (!operand(x)) break;
            std::string text;
            if (!readText(x, text, error)) {
                ok = false;
                break;
            }
            // `seen` gets the formatted form for the report, while the comparison below uses the
            // raw text.
            seen = Value(text).toString();
            ok = compareStrings(text, error, holds);
            break;
        }
        case Kind::Active:
        case Kind::ActiveSelf: {
            Operand x;
            if (!operand(x)) break;
            SceneObject* o = x.object();
            if (!o) {
                error = subject_ + " is not an object (it is " + x.value.toString() + ")";
                ok = false;
                break;
            }
            bool a = kind_ == Kind::Active ? o->activeInTree() : o->activeSelf();
            seen = a ? "true" : "false";
            ok = compareBools(a, error, holds);
            break;
        }
        case Kind::Enabled: {
            Operand x;
            if (!operand(x)) break;
            Component* c = x.component();
            if (!c) {
                error = subject_ + " is not a component";
                ok = false;
                break;
            }
            seen = c->isEnabled() ? "true" : "false";
            ok = compareBools(c->isEnabled(), error, holds);
            break;
        }
        case Kind::Value: {
            Operand x;
            if (!operand(x)) break;
            seen = x.value.toString();
            double d;
            bool b;
            // The order of these tests matters. Strings and objects come first and compare as
            // text; a reference that gets past them is treated as null; a bool counts as one only
            // against a bare true or false, and otherwise falls through to the number test.
            if (auto* s = x.value.as<std::string>()) {
                ok = compareStrings(*s, error, holds);
            } else if (SceneObject* o = x.object()) {
                // An object compares by its name. That also makes `value X != null` hold for an
                // object named Door, since "Door" differs from the text null.
                ok = compareStrings(o->name(), error, holds);
            } else if (x.value.is<SceneObject*>() || x.value.is<Component*>() || x.value.isNone()) {
                // Only the bare word null matches a null reference; a quoted "null" is a text and
                // gives an Error, as do the ordered comparisons.
                if (expected_.text != "null" || expected_.quoted ||
                    (op_ != Op::Eq && op_ != Op::Ne)) {
                    error = "the reference is null; compare it with == null";
                    ok = false;
                } else {
                    holds = op_ == Op::Eq;
                }
            } else if (auto* pb = x.value.as<bool>(); pb && parseBool(expected_, b)) {
                ok = compareBools(*pb, error, holds);
            } else if (x.value.toNumber(d)) {
                ok = compareNumbers(d, error, holds);
            } else {
                error = "cannot compare " + seen + "; take one part (.x, [0]) of it";
                ok = false;
            }
            break;
        }
    }
    // Tested first because `holds` keeps its initial false after an error, which would otherwise
    // read as a plain failure.
    if (!ok) return Outcome::Error;
    return holds ? Outcome::Holds : Outcome::Fails;
}

}  // namespace sb
