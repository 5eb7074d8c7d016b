#include "app/Expectation.h"

#include <cmath>
#include <cstdlib>

#include "app/OperandResolver.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"

namespace sb {

namespace {

bool parseNumber(const ScriptToken& t, double& out) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.text.c_str(), &end);
    return end == t.text.c_str() + t.text.size() && std::isfinite(out);
}

bool parseBool(const ScriptToken& t, bool& out) {
    if (t.quoted) return false;
    if (t.text == "true") return out = true, true;
    if (t.text == "false") return out = false, true;
    return false;
}

const char* opText(int op) {
    static const char* names[] = {"==", "!=", "<", "<=", ">", ">="};
    return names[op];
}

// The `text` of a label: the component itself when it has one, else the first component of
// the object that does (a Text, found through reflection so that any label type works).
bool readText(const Operand& x, std::string& out, std::string& error) {
    if (auto* s = x.value.as<std::string>()) return out = *s, true;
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
    const TypeInfo* textType = TypeRegistry::get().find("Text");
    for (auto& c : o->allComponents()) {
        if (c->isDestroyed() || !c->type()) continue;
        if ((!textType || c->type()->isA(*textType)) && readFrom(*c)) return true;
    }
    error = o->path() + " has no Text";
    return false;
}

}  // namespace

bool Expectation::parse(const std::vector<ScriptToken>& t, size_t from, std::string& error) {
    text_ = ScriptLine::join(t, from);
    if (from >= t.size()) {
        error = "expected a condition";
        return false;
    }
    const std::string& word = t[from].text;
    size_t i = from + 1;
    static const std::pair<const char*, Kind> kinds[] = {{"scene", Kind::Scene},
                                                         {"buildindex", Kind::BuildIndex},
                                                         {"timescale", Kind::TimeScale},
                                                         {"text", Kind::Text},
                                                         {"active", Kind::Active},
                                                         {"activeself", Kind::ActiveSelf},
                                                         {"enabled", Kind::Enabled},
                                                         {"value", Kind::Value},
                                                         {"prefs", Kind::Prefs},
                                                         {"count", Kind::Count},
                                                         {"log", Kind::Log},
                                                         {"nolog", Kind::NoLog}};
    bool known = false;
    for (auto& [name, kind] : kinds) {
        if (!t[from].quoted && word == name) {
            kind_ = kind;
            known = true;
        }
    }
    if (!known) {
        error = "unknown condition \"" + word +
                "\" (scene, buildindex, timescale, text, active, activeself, enabled, value, "
                "prefs, count, log, nolog)";
        return false;
    }
    if (kind_ == Kind::Log || kind_ == Kind::NoLog) {
        if (i + 1 != t.size()) {
            error = word + " takes one line pattern, e.g. " + word + " \"levelopen*\"";
            return false;
        }
        subject_ = t[i].text;
        return true;
    }
    const bool hasSubject =
        kind_ != Kind::Scene && kind_ != Kind::BuildIndex && kind_ != Kind::TimeScale;
    if (hasSubject) {
        if (i >= t.size()) {
            error = word + " needs what to look at";
            return false;
        }
        subject_ = t[i++].text;
    }
    if (i + 1 >= t.size()) {
        error = "expected a comparison such as == 1";
        return false;
    }
    static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
    bool opKnown = false;
    for (int k = 0; k < 6; ++k) {
        if (t[i].text == ops[k] && !t[i].quoted) {
            op_ = static_cast<Op>(k);
            opKnown = true;
        }
    }
    if (!opKnown) {
        error = "unknown comparison \"" + t[i].text + "\" (==, !=, <, <=, >, >=)";
        return false;
    }
    expected_ = t[i + 1];
    i += 2;
    if (i < t.size()) {
        if (t[i].text != "~" || i + 2 != t.size() || !parseNumber(t[i + 1], tolerance_) ||
            tolerance_ < 0) {
            error = "unexpected \"" + ScriptLine::join(t, i) + "\" (a tolerance is ~ 0.5)";
            return false;
        }
    }
    bool b;
    double d;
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
            if (!parseNumber(expected_, d)) {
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
        default:
            break;
    }
    return true;
}

bool Expectation::compareNumbers(double a, std::string& error, bool& holds) const {
    double b;
    if (!parseNumber(expected_, b)) {
        error = "cannot compare a number with \"" + expected_.text + "\"";
        return false;
    }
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
    holds = (a == expected_.text) == (op_ == Op::Eq);
    return true;
}

bool Expectation::compareBools(bool a, std::string& error, bool& holds) const {
    bool b;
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
    auto operand = [&](Operand& x) {
        if (resolver.resolve(subject_, x, error)) return true;
        ok = false;
        return false;
    };
    switch (kind_) {
        case Kind::Scene: {
            Scene* s = world.activeScene();
            seen = s ? s->name() : "(no scene)";
            ok = compareStrings(s ? s->name() : "", error, holds);
            break;
        }
        case Kind::BuildIndex: {
            Scene* s = world.activeScene();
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
            const bool prefix = !subject_.empty() && subject_.back() == '*';
            const std::string want = prefix ? subject_.substr(0, subject_.size() - 1) : subject_;
            const std::string* found = nullptr;
            for (const std::string& line : logLines) {
                if (prefix ? line.rfind(want, 0) == 0 : line == want) {
                    found = &line;
                    break;
                }
            }
            seen = found ? "the line \"" + *found + "\"" : "no such line";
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
            if (auto* s = x.value.as<std::string>()) {
                ok = compareStrings(*s, error, holds);
            } else if (SceneObject* o = x.object()) {
                ok = compareStrings(o->name(), error, holds);
            } else if (x.value.is<SceneObject*>() || x.value.is<Component*>() || x.value.isNone()) {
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
    if (!ok) return Outcome::Error;
    return holds ? Outcome::Holds : Outcome::Fails;
}

}  // namespace sb
