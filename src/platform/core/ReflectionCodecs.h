/*
 * Translates field values between four forms: JSON from content files, the Value type that scripts
 * use, the C++ member itself, and the member of a cloned component. TypeBuilder picks a codec by
 * the member's type at compile time and wraps its static functions in the FieldInfo callbacks, so
 * the codecs hold no state of their own. Reading and assigning return an empty string on success
 * and otherwise a message for the user. Compound codecs delegate: enums to their underlying
 * integer, lists to their element type. References go through LoadContext when loaded and through
 * CloneMap when copied.
 */
#pragma once

// How each kind of field is read from a file, read and written by automation, and cloned.
// Included by Reflection.h; not meant to be included on its own.

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace sb {

std::string jsonTypeName(const nlohmann::json& j);
// Callers pass a local array of n floats and read it only when the returned message is empty, so a
// rejected array never reaches the field.
std::string loadVec(const nlohmann::json& j, float* out, int n);
// Callers take a null result as failure and return the text in error as the field's message.
std::shared_ptr<void> loadAssetChecked(const LoadContext& ctx, std::type_index type,
                                       std::string_view path, std::string& error);
std::string loadOpBinding(OpBinding& b, const nlohmann::json& j, const LoadContext& ctx);
std::string loadValue(Value& v, const nlohmann::json& j);

// Left undefined on purpose: registering a member whose type has no specialization fails to
// compile. The second parameter exists for the enable_if conditions below. A new codec needs
// isReference, expected, get, load, assign and copy, because TypeBuilder::field uses all six.
template <class F, class = void>
struct Codec;

template <>
struct Codec<bool> {
    // TypeBuilder::field combines this with its required argument, so the flag has no effect on a
    // plain value, and TypeBuilder::required refuses such a type at compile time.
    static constexpr bool isReference = false;
    static std::string expected() { return "true or false"; }
    static Value get(bool b) { return Value(b); }
    static std::string load(bool& f, const nlohmann::json& j, const LoadContext&) {
        if (!j.is_boolean()) return "expected " + expected() + ", got " + jsonTypeName(j);
        f = j.get<bool>();
        return {};
    }
    static std::string assign(bool& f, const Value& v) {
        if (auto* b = v.as<bool>()) {
            f = *b;
            return {};
        }
        // Scripts get more room than files: a numeric value counts as true unless it is 0, so 0.5
        // gives true, while load rejects the JSON number 1.
        double d;
        if (v.toNumber(d)) {
            f = d != 0;
            return {};
        }
        return "expected " + expected();
    }
    static void copy(const bool& a, bool& b, const CloneMap&) { b = a; }
};

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr bool isReference = false;
    static std::string expected() { return "a whole number"; }
    static Value get(I i) { return Value(static_cast<int64_t>(i)); }
    static std::string load(I& f, const nlohmann::json& j, const LoadContext&) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            // The parser stores non-negative integers as unsigned, which may exceed int64, so they
            // are compared as uint64 and only the others go through inRange. For a uint8_t field,
            // 300 fails because 300 > 255, and -1 fails in inRange because it is below 0.
            if (j.is_number_unsigned()
                    ? j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<I>::max())
                    : !inRange(j.get<int64_t>())) {
                return "number out of range";
            }
            f = static_cast<I>(j.get<int64_t>());
            return {};
        }
        // A number written with a fraction part is accepted if it is whole: 3.0 loads as 3, while
        // 2.5 falls through to the error at the end.
        if (j.is_number_float()) {
            double d = j.get<double>();
            // Bounded before the cast: converting a double beyond int64 is undefined.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18 &&
                inRange(static_cast<int64_t>(d))) {
                f = static_cast<I>(d);
                return {};
            }
        }
        return "expected " + expected() + ", got " + jsonTypeName(j);
    }
    static std::string assign(I& f, const Value& v) {
        // Tried before the conversion to double, which cannot represent every integer above 2^53
        // and could change a large value.
        if (const int64_t* i = v.as<int64_t>()) {
            if (!inRange(*i)) return "number out of range";
            f = static_cast<I>(*i);
            return {};
        }
        double d;
        if (!v.toNumber(d) || !std::isfinite(d)) return "expected " + expected();
        // 1.5 for a count is a mistake to report, not a value to round.
        if (d != std::trunc(d)) return "expected " + expected() + ", got " + v.toString();
        // Bounded before the cast: converting a double beyond int64 is undefined.
        if (std::fabs(d) >= 9.0e18 || !inRange(static_cast<int64_t>(d)))
            return "number out of range";
        f = static_cast<I>(d);
        return {};
    }
    static void copy(const I& a, I& b, const CloneMap&) { b = a; }

  private:
    // The first test covers the lower bound; for unsigned types the minimum is 0, so it also
    // rejects negatives. The upper bound is compared as unsigned because the maximum of uint64_t
    // does not fit int64_t. For int8_t, -5 passes on v < 0 without reaching the unsigned
    // comparison, and 200 fails against 127.
    static bool inRange(int64_t v) {
        // Negative values compare as signed: cast to unsigned they would look huge.
        return v >= static_cast<int64_t>(std::numeric_limits<I>::min()) &&
               (v < 0 ||
                static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<I>::max()));
    }
};

// Files and scripts carry an enum as its number, not its enumerator's name, so renumbering the
// enumerators changes what existing content means.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr bool isReference = false;
    static std::string expected() { return Codec<U>::expected(); }
    static Value get(E e) { return Codec<U>::get(static_cast<U>(e)); }
    static std::string load(E& f, const nlohmann::json& j, const LoadContext& ctx) {
        // Read into a separate integer because the integer codec needs a U&, and the enum is
        // written only once the number has been accepted.
        U u{};
        auto err = Codec<U>::load(u, j, ctx);
        if (err.empty()) f = static_cast<E>(u);
        return err;
    }
    static std::string assign(E& f, const Value& v) {
        U u{};
        auto err = Codec<U>::assign(u, v);
        if (err.empty()) f = static_cast<E>(u);
        return err;
    }
    static void copy(const E& a, E& b, const CloneMap&) { b = a; }
};

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr bool isReference = false;
    static std::string expected() { return "a number"; }
    static Value get(F x) { return Value(static_cast<double>(x)); }
    static std::string load(F& f, const nlohmann::json& j, const LoadContext&) {
        // Whole JSON numbers pass too, so 2 loads as 2.0; a quoted "2" is refused.
        if (!j.is_number()) return "expected " + expected() + ", got " + jsonTypeName(j);
        f = j.get<F>();
        return {};
    }
    static std::string assign(F& f, const Value& v) {
        double d;
        if (!v.toNumber(d)) return "expected " + expected();
        f = static_cast<F>(d);
        return {};
    }
    static void copy(const F& a, F& b, const CloneMap&) { b = a; }
};

template <>
struct Codec<std::string> {
    static constexpr bool isReference = false;
    static std::string expected() { return "a string"; }
    static Value get(const std::string& s) { return Value(s); }
    static std::string load(std::string& f, const nlohmann::json& j, const LoadContext&) {
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        f = j.get<std::string>();
        return {};
    }
    static std::string assign(std::string& f, const Value& v) {
        // Only a value that already holds a string is taken; a number is not turned into text.
        if (auto* s = v.as<std::string>()) {
            f = *s;
            return {};
        }
        return "expected " + expected();
    }
    static void copy(const std::string& a, std::string& b, const CloneMap&) { b = a; }
};

// Shared by the three vector types below. V must be indexable from 0 to N - 1 and be a type that
// Value can hold.
template <class V, int N>
struct VecCodec {
    static constexpr bool isReference = false;
    static std::string expected() { return "an array of " + std::to_string(N) + " numbers"; }
    static Value get(const V& v) { return Value(v); }
    static std::string load(V& f, const nlohmann::json& j, const LoadContext&) {
        // Filled first and copied over afterwards, so an array with a bad entry does not leave the
        // vector half changed.
        float tmp[N];
        auto err = loadVec(j, tmp, N);
        if (!err.empty()) return err;
        for (int i = 0; i < N; ++i)
            f[i] = tmp[i];
        return {};
    }
    static std::string assign(V& f, const Value& v) {
        if (auto* x = v.as<V>()) {
            f = *x;
            return {};
        }
        return "expected " + expected();
    }
    static void copy(const V& a, V& b, const CloneMap&) { b = a; }
};
template <>
struct Codec<Vec2> : VecCodec<Vec2, 2> {};
template <>
struct Codec<Vec3> : VecCodec<Vec3, 3> {};
template <>
struct Codec<Vec4> : VecCodec<Vec4, 4> {};

// Rotations are written as Euler degrees in files.
template <>
struct Codec<Quat> {
    static constexpr bool isReference = false;
    static std::string expected() { return "an array of 3 numbers (Euler degrees)"; }
    static Value get(const Quat& q) { return Value(q); }
    static std::string load(Quat& f, const nlohmann::json& j, const LoadContext&) {
        float e[3];
        auto err = loadVec(j, e, 3);
        if (err.empty()) f = math::euler(Vec3(e[0], e[1], e[2]));
        return err;
    }
    static std::string assign(Quat& f, const Value& v) {
        if (auto* q = v.as<Quat>()) {
            f = *q;
            return {};
        }
        // Scripts may also pass three angles, which go through the same conversion as a file's
        // array. Reading the field back gives the quaternion, not the angles.
        if (auto* e = v.as<Vec3>()) {
            f = math::euler(*e);
            return {};
        }
        return "expected a rotation";
    }
    static void copy(const Quat& a, Quat& b, const CloneMap&) { b = a; }
};

template <>
struct Codec<Ref<SceneObject>> {
    static constexpr bool isReference = true;
    static std::string expected() { return "an object path"; }
    static Value get(const Ref<SceneObject>& r) { return Value(r.get()); }
    static std::string load(Ref<SceneObject>& f, const nlohmann::json& j, const LoadContext& ctx) {
        // An explicit null clears the reference and is no error here; whether the field may stay
        // empty is a matter for the required flag in FieldInfo.
        if (j.is_null()) {
            f.reset();
            return {};
        }
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        std::string err;
        SceneObject* o = ctx.resolveObject(j.get<std::string>(), err);
        // The resolver's own message wins; the generic one is used when it gave none. The field
        // keeps its previous target either way.
        if (!o) return err.empty() ? "unresolved reference " + j.get<std::string>() : err;
        f.reset(o);
        return {};
    }
    static std::string assign(Ref<SceneObject>& f, const Value& v) {
        if (v.isNone()) {
            f.reset();
            return {};
        }
        if (auto* o = v.as<SceneObject*>()) {
            f.reset(*o);
            return {};
        }
        return "expected an object";
    }
    static void copy(const Ref<SceneObject>& a, Ref<SceneObject>& b, const CloneMap& m) {
        // A target inside the cloned subtree becomes its copy, while a target outside it, or null,
        // stays as it was. A door's reference to its own handle thus follows the new door, and one
        // to a shared lamp still points at that lamp.
        b.reset(m.map(a.get()));
    }
};

// A component reference is written as the path of the object that carries it; the first
// component of the field's type on that object is taken.
template <class C>
struct Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool isReference = true;
    static std::string expected() { return "an object path"; }
    // Stored as the base pointer whatever C is, which is the form assign looks for, so a value
    // read from one field can be assigned to another.
    static Value get(const Ref<C>& r) { return Value(static_cast<Component*>(r.get())); }
    static std::string load(Ref<C>& f, const nlohmann::json& j, const LoadContext& ctx) {
        if (j.is_null()) {
            f.reset();
            return {};
        }
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        std::string err;
        SceneObject* o = ctx.resolveObject(j.get<std::string>(), err);
        if (!o) return err.empty() ? "unresolved reference " + j.get<std::string>() : err;
        // The path names only the object, so with two components of type C on it a file has no way
        // to pick the second.
        C* c = o->template component<C>();
        if (!c) return "object " + j.get<std::string>() + " has no component of the field's type";
        f.reset(c);
        return {};
    }
    static std::string assign(Ref<C>& f, const Value& v) {
        if (v.isNone()) {
            f.reset();
            return {};
        }
        if (auto* c = v.as<Component*>()) {
            // The value knows only that it holds some component, so the cast checks the actual
            // type; a mismatch ends in the error below.
            if (auto* t = dynamic_cast<C*>(*c)) {
                f.reset(t);
                return {};
            }
        }
        // An object is accepted in place of a component, with the same lookup as in load.
        if (auto* o = v.as<SceneObject*>()) {
            if (C* t = (*o)->template component<C>()) {
                f.reset(t);
                return {};
            }
        }
        return "expected a component of the field's type";
    }
    static void copy(const Ref<C>& a, Ref<C>& b, const CloneMap& m) { b.reset(m.map(a.get())); }
};

template <class T>
struct Codec<Asset<T>> {
    static constexpr bool isReference = true;
    static std::string expected() { return "an asset path"; }
    static Value get(const Asset<T>& a) { return Value(a.path); }
    static std::string load(Asset<T>& f, const nlohmann::json& j, const LoadContext& ctx) {
        if (j.is_null()) {
            f = {};
            return {};
        }
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        std::string err;
        auto p = loadAssetChecked(ctx, typeid(T), j.get<std::string>(), err);
        if (!p) return err;
        f.path = j.get<std::string>();
        // The cast from void is unchecked: it relies on the loader registered for typeid(T) having
        // produced a T. Path and pointer are set together, after loading succeeded, so they keep
        // describing the same asset.
        f.ptr = std::static_pointer_cast<T>(p);
        return {};
    }
    static std::string assign(Asset<T>&, const Value&) { return "assets are set in content"; }
    // Copies the path and the shared pointer, so a clone shares the loaded asset with the
    // original.
    static void copy(const Asset<T>& a, Asset<T>& b, const CloneMap&) { b = a; }
};

template <>
struct Codec<OpBinding> {
    // Although it holds a target, a binding is not treated as a reference, so it cannot be
    // registered with TypeBuilder::required.
    static constexpr bool isReference = false;
    static std::string expected() {
        return "an object {\"target\", \"component\", \"op\", optional \"arg\"}";
    }
    // Scripts see only the operation's name, which is empty for an unbound button.
    static Value get(const OpBinding& b) { return Value(b.op); }
    static std::string load(OpBinding& f, const nlohmann::json& j, const LoadContext& ctx) {
        return loadOpBinding(f, j, ctx);
    }
    static std::string assign(OpBinding&, const Value&) { return "bindings are set in content"; }
    static void copy(const OpBinding& a, OpBinding& b, const CloneMap& m) {
        b = a;
        // Must follow the whole assignment, which would otherwise overwrite the mapped target with
        // the original's. With it, a cloned button acts on the cloned object.
        b.target.reset(m.map(a.target.get()));
    }
};

template <class E>
struct Codec<std::vector<E>> {
    using C = Codec<E>;
    // A list of references can be required too: then it must hold at least one entry and
    // every entry must point at something.
    static constexpr bool isReference = C::isReference;
    static std::string expected() { return "an array of " + C::expected(); }
    static Value get(const std::vector<E>& v) {
        Value::List out;
        out.reserve(v.size());
        for (const auto& e : v)
            out.push_back(C::get(e));
        return Value(std::move(out));
    }
    static std::string load(std::vector<E>& f, const nlohmann::json& j, const LoadContext& ctx) {
        if (!j.is_array()) return "expected " + expected() + ", got " + jsonTypeName(j);
        // Built aside and moved in at the end, so one bad entry leaves the whole old list in
        // place.
        std::vector<E> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // The index is put in front of the entry's message, as in "[2]: expected a number, got
            // ...". Nested lists add one index per level, outermost first.
            if (auto err = C::load(out[i], j[i], ctx); !err.empty())
                return "[" + std::to_string(i) + "]: " + err;
        }
        f = std::move(out);
        return {};
    }
    static std::string assign(std::vector<E>& f, const Value& v) {
        auto* list = v.as<Value::List>();
        if (!list) return "expected a list";
        std::vector<E> out(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            if (auto err = C::assign(out[i], (*list)[i]); !err.empty()) return err;
        }
        f = std::move(out);
        return {};
    }
    static void copy(const std::vector<E>& a, std::vector<E>& b, const CloneMap& m) {
        // Resizing drops surplus entries of the target. Each entry then goes through its own
        // codec, because assigning the vector as a whole would leave references pointing into the
        // original subtree.
        b.resize(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            C::copy(a[i], b[i], m);
    }
};

}  // namespace sb
