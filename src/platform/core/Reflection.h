#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Value.h"

namespace sb {

// What the loader offers a field while it reads one: object paths resolved inside the file
// being loaded, and asset paths resolved below the content folder.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    virtual SceneObject* resolveObject(std::string_view path, std::string& error) const = 0;
    virtual std::shared_ptr<void> loadAsset(std::type_index type, std::string_view path,
                                            std::string& error) const = 0;
};

// Maps the objects and components of an original subtree to their copies while cloning.
// A flat list sorted on first lookup: a copy adds every pair before it maps any reference,
// and a prefab copy is small, so this beats a node per pair in a hash map.
class CloneMap {
  public:
    void add(const Object* from, Object* to) {
        pairs_.emplace_back(from, to);
        sorted_ = false;
    }
    template <class T>
    T* map(T* p) const {
        if (!p) return nullptr;
        Object* to = nullptr;
        return find(static_cast<const Object*>(p), to) ? dynamic_cast<T*>(to) : p;
    }

  private:
    bool find(const Object* from, Object*& to) const;

    mutable std::vector<std::pair<const Object*, Object*>> pairs_;
    mutable bool sorted_ = true;
};

struct FieldInfo {
    std::string name;
    std::string expected;  // what a value must look like, for error messages
    // What the field means to whoever sets it in content or reads it in a script; shown by
    // `dump --describe`, `shiftbot --describe TYPE` and docs/names.md.
    std::string description;
    bool isStatic = false;
    bool required = false;  // a reference that must resolve to something
    std::function<Value(const Component*)> get;
    // Returns "" on success, else what was wrong.
    std::function<std::string(Component*, const nlohmann::json&, const LoadContext&)> load;
    std::function<std::string(Component*, const Value&)> assign;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;  // null if static
};

enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* argKindName(ArgKind kind);
// Converts an operation argument to the kind the operation takes ("" or what was wrong).
std::string convertArg(ArgKind kind, const Value& in, Value& out);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string description;  // what calling it does, for the same readers as a field's
    // The argument is converted to the operation's kind; returns "" or what was wrong.
    std::function<std::string(Component&, const Value&)> invoke;
};

// One piece of class-wide (static) state, with the way back to the value it had when the
// process started. The game never puts it back (it lives as long as the process, across
// scene loads); a test world does, so that no test sees what an earlier one left.
struct ClassWideState {
    std::string name;
    bool isField = false;  // also reachable as a static field (`Type::name`)
    std::function<void()> reset;
};

struct TypeInfo {
    std::string name;
    std::function<const TypeInfo*()> base;           // resolved lazily: registration order is free
    std::function<Component*(SceneObject&)> create;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<ClassWideState> classWide;  // every static of the class, fields or not

    const TypeInfo* baseType() const { return base ? base() : nullptr; }
    const FieldInfo* field(std::string_view name) const;  // own fields, then the bases'
    const OpInfo* op(std::string_view name) const;
    bool isA(const TypeInfo& other) const;
    // Base fields first, then own fields.
    void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

class TypeRegistry {
  public:
    static TypeRegistry& get();
    TypeInfo& add(std::string name);
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;
    // Puts every registered class-wide value back to its value at process start.
    void resetClassWideState() const;
    // "Type::name" of every registered class-wide value, sorted.
    std::vector<std::string> classWideState() const;

  private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
};

// "" when a value for an amount of money (a number or a list of them) has none below 0, else
// what is wrong ("[2]: ..." for a list entry).
std::string negativeMoney(const nlohmann::json& j);
std::string negativeMoney(const Value& v);

// Typed assets referenced by path ("audio/click.wav"). Each asset kind registers a loader.
template <class T>
struct Asset {
    std::string path;
    std::shared_ptr<T> ptr;
    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

// A button's binding of an operation: which object, which component type, which operation,
// and the argument it passes.
struct OpBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string op;
    Value arg;

    bool empty() const { return op.empty(); }
    // Runs the operation; false (and a log line) if the target or operation is gone.
    bool invoke() const;
    bool invoke(const Value& overrideArg) const;  // a slider passes its value
};

}  // namespace sb

#include "platform/core/ReflectionCodecs.h"

namespace sb {

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // The one-line description of the field or operation registered just before:
    //   r.field("carshitcount", ...).describe("traffic cars destroyed in this level");
    TypeBuilder& describe(std::string text) {
        if (last_ == Last::Field && !info_.fields.empty())
            info_.fields.back().description = std::move(text);
        else if (last_ == Last::Op && !info_.ops.empty())
            info_.ops.back().description = std::move(text);
        return *this;
    }

    template <class F>
    TypeBuilder& field(std::string name, F T::*member, bool required = false) {
        using C = Codec<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.expected = C::expected();
        f.required = required && C::isReference;
        f.get = [member](const Component* c) { return C::get(static_cast<const T*>(c)->*member); };
        f.load = [member](Component* c, const nlohmann::json& j, const LoadContext& ctx) {
            return C::load(static_cast<T*>(c)->*member, j, ctx);
        };
        f.assign = [member](Component* c, const Value& v) {
            return C::assign(static_cast<T*>(c)->*member, v);
        };
        f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
            C::copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, map);
        };
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }
    // A reference the object cannot work without: the loader rejects a file that leaves it
    // empty or points it at nothing (a list: that has no entries, or an entry pointing at
    // nothing), and --check-content with it.
    template <class F>
    TypeBuilder& required(std::string name, F T::*member) {
        static_assert(Codec<F>::isReference, "only a reference or a list of them can be required");
        return field(std::move(name), member, true);
    }

    // An amount of money, or a list of them (prices): never below 0, in content or set by a
    // script, so that the arithmetic of buying cannot be driven past its range.
    template <class F>
    TypeBuilder& money(std::string name, F T::*member) {
        field(std::move(name), member);
        FieldInfo& f = info_.fields.back();
        f.expected = "an amount of money, 0 or more (" + f.expected + ")";
        f.load = [load = std::move(f.load)](Component* c, const nlohmann::json& j,
                                            const LoadContext& ctx) {
            std::string err = negativeMoney(j);
            return err.empty() ? load(c, j, ctx) : err;
        };
        f.assign = [assign = std::move(f.assign)](Component* c, const Value& v) {
            std::string err = negativeMoney(v);
            return err.empty() ? assign(c, v) : err;
        };
        return *this;
    }

    // A field read and written through the class's own getter and setter.
    template <class F>
    TypeBuilder& property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
        using C = Codec<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.expected = C::expected();
        f.get = [getter](const Component* c) {
            return C::get((static_cast<const T*>(c)->*getter)());
        };
        f.load = [setter](Component* c, const nlohmann::json& j, const LoadContext& ctx) {
            F tmp{};
            auto err = C::load(tmp, j, ctx);
            if (err.empty()) (static_cast<T*>(c)->*setter)(tmp);
            return err;
        };
        f.assign = [setter](Component* c, const Value& v) {
            F tmp{};
            auto err = C::assign(tmp, v);
            if (err.empty()) (static_cast<T*>(c)->*setter)(tmp);
            return err;
        };
        f.copy = [getter, setter](const Component& from, Component& to, const CloneMap&) {
            (static_cast<T&>(to).*setter)((static_cast<const T&>(from).*getter)());
        };
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

    template <class F>
    TypeBuilder& staticField(std::string name, F* variable) {
        using C = Codec<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.expected = C::expected();
        f.isStatic = true;
        f.get = [variable](const Component*) { return C::get(*variable); };
        f.load = [variable](Component*, const nlohmann::json& j, const LoadContext& ctx) {
            return C::load(*variable, j, ctx);
        };
        f.assign = [variable](Component*, const Value& v) { return C::assign(*variable, v); };
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        addClassWide(info_.fields.back().name, true, variable);
        return *this;
    }
    // Class-wide state that is no field (scripts cannot reach it), registered all the same so
    // that a test world puts it back to its start value.
    template <class F>
    TypeBuilder& classWide(std::string name, F* variable) {
        addClassWide(std::move(name), false, variable);
        return *this;
    }

    TypeBuilder& op(std::string name, void (T::*m)()) {
        return addOp(std::move(name), ArgKind::None, [m](T& t, const Value&) { (t.*m)(); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(int)) {
        return addOp(std::move(name), ArgKind::Int,
                     [m](T& t, const Value& v) { (t.*m)(static_cast<int>(*v.as<int64_t>())); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(float)) {
        return addOp(std::move(name), ArgKind::Float,
                     [m](T& t, const Value& v) { (t.*m)(static_cast<float>(*v.as<double>())); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(bool)) {
        return addOp(std::move(name), ArgKind::Bool,
                     [m](T& t, const Value& v) { (t.*m)(*v.as<bool>()); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(std::string)) {
        return addOp(std::move(name), ArgKind::String,
                     [m](T& t, const Value& v) { (t.*m)(*v.as<std::string>()); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(const std::string&)) {
        return addOp(std::move(name), ArgKind::String,
                     [m](T& t, const Value& v) { (t.*m)(*v.as<std::string>()); });
    }
    TypeBuilder& op(std::string name, void (T::*m)(SceneObject*)) {
        return addOp(std::move(name), ArgKind::Object,
                     [m](T& t, const Value& v) { (t.*m)(*v.as<SceneObject*>()); });
    }

  private:
    // Registration runs while the program starts, before any game code: the value seen now
    // is the one the class starts the process with.
    template <class F>
    void addClassWide(std::string name, bool isField, F* variable) {
        info_.classWide.push_back(
            {std::move(name), isField, [variable, initial = *variable] { *variable = initial; }});
    }

    template <class Fn>
    TypeBuilder& addOp(std::string name, ArgKind kind, Fn fn) {
        OpInfo o;
        o.name = std::move(name);
        o.arg = kind;
        o.invoke = [kind, fn](Component& c, const Value& arg) -> std::string {
            Value converted;
            if (std::string err = convertArg(kind, arg, converted); !err.empty()) return err;
            fn(static_cast<T&>(c), converted);
            return {};
        };
        info_.ops.push_back(std::move(o));
        last_ = Last::Op;
        return *this;
    }

    enum class Last { None, Field, Op };

    TypeInfo& info_;
    Last last_ = Last::None;
};

template <class T, class Base>
struct TypeRegistrar {
    TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
        static_assert(std::is_base_of_v<Base, T>);
        TypeInfo& info = TypeRegistry::get().add(name);
        if constexpr (!std::is_same_v<T, Base>) {
            info.base = [] { return TypeSlot<Base>::info; };
        }
        // A class with only static fields (shared game state) registers for automation,
        // but content cannot add it to an object.
        if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>) {
            info.create = [](SceneObject& o) -> Component* { return &o.add<T>(); };
        }
        TypeSlot<T>::info = &info;
        TypeBuilder<T> builder(info);
        describe(builder);
    }
};

}  // namespace sb

// Registers a component type with its fields and bound operations. Write it once, beside the
// class, in its .cpp (a class of static fields only names itself as its base):
//
//   SB_REFLECT(TimeController_QVD1, sb::Behaviour) {
//       r.field("timeToCompleteLevel", &TimeController_QVD1::timeToCompleteLevel)
//           .describe("Seconds left on the level's countdown");
//       r.op("Pasue", &TimeController_QVD1::Pasue).describe("Pauses the game");
//   }
//
// Every field and operation gets a description: what it means to whoever sets it in content
// or names it in a script. `shiftbot --describe-all` fails on one without.
#define SB_REFLECT(T, Base)                                                                      \
    static void sbDescribe_##T(::sb::TypeBuilder<T>& r);                                         \
    [[maybe_unused]] static const ::sb::TypeRegistrar<T, Base> sbRegistrar_##T{#T,               \
                                                                               &sbDescribe_##T}; \
    static void sbDescribe_##T([[maybe_unused]] ::sb::TypeBuilder<T>& r)
