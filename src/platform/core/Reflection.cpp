/*
 * Keeps the table of reflected types and uses it to turn JSON into values and bindings that can be
 * called later. Lookups for fields, operations and kinship climb from a type through its bases.
 * Loaders and converters report through a returned string, where empty means success, so callers
 * can put the place of the error in front. A binding is checked in full when it loads, then looks
 * up its type, component and operation again at each call, since the target may be gone by then.
 */
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Log.h"

namespace sb {

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

// Adding a name twice returns the first entry instead of replacing it, so pointers to a TypeInfo
// handed out earlier stay good.
TypeInfo& TypeRegistry::add(std::string name) {
    auto& slot = types_[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = std::move(name);
    }
    return *slot;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : types_)
        out.push_back(info.get());
    // Sorted by name, so the result does not depend on the order the map keeps.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

void TypeRegistry::resetClassWideState() const {
    for (auto& [name, info] : types_) {
        for (const ClassWideState& state : info->classWide)
            state.reset();
    }
}

std::vector<std::string> TypeRegistry::classWideState() const {
    std::vector<std::string> out;
    for (auto& [name, info] : types_) {
        for (const ClassWideState& state : info->classWide)
            out.push_back(name + "::" + state.name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Leaves `to` untouched when there is no pair for `from`. std::less is used because a plain <
// between pointers to unrelated objects has no guaranteed order.
bool CloneMap::find(const Object* from, Object*& to) const {
    std::less<const Object*> before;
    // Sorting waits for the first lookup, so a run of additions pays for it once.
    if (!sorted_) {
        // Stable, so that of two pairs for one original the later one wins, as it would by
        // overwriting.
        std::stable_sort(pairs_.begin(), pairs_.end(),
                         [&](const auto& a, const auto& b) { return before(a.first, b.first); });
        sorted_ = true;
    }
    auto it =
        std::upper_bound(pairs_.begin(), pairs_.end(), from,
                         [&](const Object* key, const auto& p) { return before(key, p.first); });
    // upper_bound stops just past the last pair with this key. With keys A, A, B and a search for
    // A it gives index 2, so the pair before it, index 1, is the later of the two.
    if (it == pairs_.begin() || std::prev(it)->first != from) return false;
    to = std::prev(it)->second;
    return true;
}

// The type's own fields are searched before its base's, so a field declared again in a derived
// type hides the inherited one.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->baseType()) {
        for (auto& f : t->fields) {
            if (f.name == n) return &f;
        }
    }
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->baseType()) {
        for (auto& o : t->ops) {
            if (o.name == n) return &o;
        }
    }
    return nullptr;
}

// A type counts as itself. Comparing addresses is enough because the registry keeps a single
// TypeInfo for each name.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->baseType()) {
        if (t == &other) return true;
    }
    return false;
}

// Visits the root type's fields first and this type's own last. A name declared at two levels is
// visited twice, unlike in field(), which stops at the nearest.
void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (const TypeInfo* b = baseType()) b->forEachField(fn);
    for (auto& f : fields)
        fn(f);
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// Returns the first negative amount found, with its path: [[5, -1]] gives "[0]: [1]: an amount of
// money...". Values that are neither numbers nor arrays pass, as this checks only the sign.
std::string negativeMoney(const nlohmann::json& j) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            if (std::string err = negativeMoney(j[i]); !err.empty())
                return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    if (j.is_number() && j.get<double>() < 0)
        return "an amount of money cannot be below 0, got " + j.dump();
    return {};
}

std::string negativeMoney(const Value& v) {
    if (const auto* list = v.as<Value::List>()) {
        for (size_t i = 0; i < list->size(); ++i) {
            if (std::string err = negativeMoney((*list)[i]); !err.empty())
                return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    double d = 0;
    // The type is tested before the conversion, so only stored numbers are judged and a string
    // passes whatever its text.
    if ((v.is<int64_t>() || v.is<double>()) && v.toNumber(d) && d < 0)
        return "an amount of money cannot be below 0, got " + v.toString();
    return {};
}

// Each failed case breaks out of the switch to the shared message at the end, and `out` is written
// only on success.
std::string convertArg(ArgKind kind, const Value& in, Value& out) {
    double d = 0;
    switch (kind) {
        case ArgKind::None:
            out = Value();
            return {};
        case ArgKind::Int:
            // The range is checked before the cast, which is undefined for a double that does not
            // fit. So 2.0 becomes 2, while 2.5 and 3e9 are refused.
            if (!in.toNumber(d) || !std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN ||
                d > INT32_MAX)
                break;
            out = Value(static_cast<int64_t>(d));
            return {};
        case ArgKind::Float:
            if (!in.toNumber(d)) break;
            out = Value(d);
            return {};
        case ArgKind::Bool:
            if (auto* b = in.as<bool>()) {
                out = Value(*b);
                return {};
            }
            // Only these two exact spellings count; "True" or "1" is refused.
            if (auto* s = in.as<std::string>(); s && (*s == "true" || *s == "false")) {
                out = Value(*s == "true");
                return {};
            }
            break;
        case ArgKind::String:
            if (in.is<std::string>()) {
                out = in;
                return {};
            }
            if (!in.isNone()) {
                // A number typed where a name is wanted ("call X.op 2") is taken as its text.
                std::string t = in.toString();
                out = Value(t);
                return {};
            }
            break;
        case ArgKind::Object:
            if (in.is<SceneObject*>()) {
                out = in;
                return {};
            }
            if (auto* c = in.as<Component*>()) {
                // A component stands for the object that owns it, and a null component becomes a
                // null object.
                out = Value(*c ? &(*c)->object() : static_cast<SceneObject*>(nullptr));
                return {};
            }
            if (in.isNone()) {
                out = Value(static_cast<SceneObject*>(nullptr));
                return {};
            }
            break;
    }
    return std::string("expected ") + argKindName(kind) + ", got " + in.toString();
}

std::string jsonTypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

// Elements are written as they are read, so a failure partway leaves the earlier ones in `out`:
// [1, "x"] with n = 2 has already set out[0].
std::string loadVec(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n))
        return "expected an array of " + std::to_string(n) + " numbers, got " + jsonTypeName(j);
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return "expected numbers in the array";
        out[i] = j[static_cast<size_t>(i)].get<float>();
        // Checked after narrowing, because a number such as 1e39 is finite as a double but too
        // large for a float.
        if (!std::isfinite(out[i])) return "number out of range";
    }
    return {};
}

std::shared_ptr<void> loadAssetChecked(const LoadContext& ctx, std::type_index type,
                                       std::string_view path, std::string& error) {
    auto p = ctx.loadAsset(type, path, error);
    // Makes sure a null result comes with a message, since callers read an empty error as success.
    if (!p && error.empty()) error = "asset not found: " + std::string(path);
    return p;
}

// Whole numbers are tested before numbers in general, because is_number is true for both: 2 is
// kept as an int64_t and 2.0 as a double. Arrays and objects are refused and leave `v` as it was.
std::string loadValue(Value& v, const nlohmann::json& j) {
    if (j.is_null())
        v = Value();
    else if (j.is_boolean())
        v = Value(j.get<bool>());
    else if (j.is_number_integer() || j.is_number_unsigned())
        v = Value(j.get<int64_t>());
    else if (j.is_number())
        v = Value(j.get<double>());
    else if (j.is_string())
        v = Value(j.get<std::string>());
    else
        return "expected a number, bool or string, got " + jsonTypeName(j);
    return {};
}

// A null clears the binding. Otherwise `b` is written only after the last check, so a failed load
// leaves the old binding whole.
std::string loadOpBinding(OpBinding& b, const nlohmann::json& j, const LoadContext& ctx) {
    if (j.is_null()) {
        b = {};
        return {};
    }
    if (!j.is_object()) return "expected a binding object, got " + jsonTypeName(j);
    // Unknown keys are errors, so a misspelt "args" is reported instead of silently dropping the
    // argument.
    for (auto& [key, val] : j.items()) {
        if (key != "target" && key != "component" && key != "op" && key != "arg")
            return "unknown binding key \"" + key + "\"";
    }
    if (!j.contains("target") || !j["target"].is_string()) return "binding needs a \"target\" path";
    if (!j.contains("component") || !j["component"].is_string())
        return "binding needs a \"component\" type";
    if (!j.contains("op") || !j["op"].is_string()) return "binding needs an \"op\" name";
    std::string err;
    SceneObject* target = ctx.resolveObject(j["target"].get<std::string>(), err);
    if (!target) return err.empty() ? "unresolved binding target" : err;
    std::string compName = j["component"].get<std::string>();
    const TypeInfo* type = TypeRegistry::get().find(compName);
    if (!type) return "unknown component type \"" + compName + "\" in binding";
    std::string opName = j["op"].get<std::string>();
    const OpInfo* op = type->op(opName);
    if (!op) return "type " + compName + " has no operation \"" + opName + "\"";
    bool found = false;
    for (auto& c : target->allComponents()) {
        // isA lets a binding name a base type and match a component derived from it.
        if (c->type() && c->type()->isA(*type)) found = true;
    }
    if (!found) return "target " + j["target"].get<std::string>() + " has no " + compName;
    Value arg;
    if (j.contains("arg")) {
        if (auto e = loadValue(arg, j["arg"]); !e.empty()) return "arg: " + e;
        Value converted;
        if (op->arg == ArgKind::Object) return "object arguments are not supported in bindings";
        // The conversion only proves that the argument fits the operation; the binding keeps the
        // value as it was loaded.
        if (auto e = convertArg(op->arg, arg, converted); !e.empty()) return "arg: " + e;
    } else if (op->arg != ArgKind::None && op->arg != ArgKind::Float) {
        // A slider passes its value to a float operation; others need the argument written.
        return std::string("operation ") + opName + " takes " + argKindName(op->arg);
    }
    b.target.reset(target);
    b.component = std::move(compName);
    b.op = std::move(opName);
    b.arg = std::move(arg);
    return {};
}

bool OpBinding::invoke() const {
    return invoke(arg);
}

// Returns true only if an operation ran and reported no error. Only the first live component of
// the type is tried, and a failure there does not move on to the next.
bool OpBinding::invoke(const Value& a) const {
    // An empty name means nothing is bound, which is normal and so is not logged.
    if (op.empty()) return false;
    SceneObject* t = target.get();
    const TypeInfo* type = TypeRegistry::get().find(component);
    if (!t || !type) {
        logf("button target of {} is gone", op);
        return false;
    }
    for (auto& c : t->allComponents()) {
        if (c->isDestroyed() || !c->type() || !c->type()->isA(*type)) continue;
        // Looked up on the component's actual type, so an operation that a derived type declares
        // again is chosen over the one in the bound type.
        const OpInfo* o = c->type()->op(op);
        if (!o) break;
        std::string err;
        try {
            err = o->invoke(*c, a);
        } catch (const std::exception& e) {
            // An exception, such as NullReference from a dead Ref, becomes a logged error and does
            // not reach the caller.
            err = e.what();
        }
        if (!err.empty()) {
            logf("error in {}.{}: {}", component, op, err);
            return false;
        }
        return true;
    }
    logf("button target {} has no {}", t->name(), component);
    return false;
}

}  // namespace sb

namespace sb {
// The base types, so that content can switch a behaviour off ("enabled": false).
SB_REFLECT(Component, Component) {}
// The property is given setEnabled and not the bare flag, so a change made through it also reaches
// the World.
SB_REFLECT(Behaviour, Component) {
    r.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled)
        .describe("The component runs (its per-frame callbacks and its timed sequences)");
}
}  // namespace sb
