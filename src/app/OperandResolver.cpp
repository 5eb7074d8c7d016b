/*
 * Turns the text of an operand into a value read now and, where writing is possible, a closure
 * that writes it back. resolve lets root find the starting point, then hands each ".name" to step
 * and each "[i]" to index; these replace the Operand in place, so the value and setter left by one
 * step are the input of the next. Setters nest: an axis or a list entry is written by rebuilding
 * the whole value and passing it to the setter of the step before. When resolving fails, error
 * says why and the Operand may be left part of the way along.
 */
#include "app/OperandResolver.h"

#include <cctype>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace sb {

namespace {

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

std::string describe(const Value& v) {
    if (v.isNone()) return "null";
    if (v.is<SceneObject*>() || v.is<Component*>()) return "a reference";
    if (v.is<Value::List>()) return "a list";
    if (v.is<std::string>()) return "a string";
    if (v.is<bool>()) return "true or false";
    if (v.is<Vec2>() || v.is<Vec3>() || v.is<Vec4>()) return "a vector";
    if (v.is<Quat>()) return "a rotation";
    return "a number";
}

// Reading .x of a vector or a rotation (Euler degrees), and writing it back into the whole.
bool component(const Value& v, char axis, float& out) {
    // The axis letter becomes an index that each type below checks against its own size. For ".z"
    // of a Vec2, i is 2, the Vec2 test fails, no other type matches and the result is false. A
    // rotation is read as three angles, so it has no w.
    int i = axis == 'x' ? 0 : axis == 'y' ? 1 : axis == 'z' ? 2 : axis == 'w' ? 3 : -1;
    if (i < 0) return false;
    if (auto* a = v.as<Vec2>(); a && i < 2) return out = (*a)[i], true;
    if (auto* a = v.as<Vec3>(); a && i < 3) return out = (*a)[i], true;
    if (auto* a = v.as<Vec4>()) return out = (*a)[i], true;
    if (auto* q = v.as<Quat>(); q && i < 3) return out = math::eulerAngles(*q)[i], true;
    return false;
}

// Returns a copy of v with entry i replaced: (1, 2, 3) with i = 1 and x = 5 gives (1, 5, 3). Call
// it only with a value and axis that component() accepted, since whatever is not a vector is taken
// to be a rotation here.
Value withComponent(const Value& v, int i, float x) {
    if (auto* a = v.as<Vec2>()) {
        Vec2 r = *a;
        r[i] = x;
        return r;
    }
    if (auto* a = v.as<Vec3>()) {
        Vec3 r = *a;
        r[i] = x;
        return r;
    }
    if (auto* a = v.as<Vec4>()) {
        Vec4 r = *a;
        r[i] = x;
        return r;
    }
    // One angle of a rotation cannot be changed in the quaternion itself, so all three are read,
    // one is replaced and the rotation is built again.
    Vec3 e = math::eulerAngles(*v.as<Quat>());
    e[i] = x;
    return math::euler(e);
}

}  // namespace

SceneObject* Operand::object() const {
    if (auto* o = value.as<SceneObject*>()) return *o;
    // A reference to a component can be held and still be null, so the inner pointer is tested
    // before its object is taken.
    if (auto* c = value.as<Component*>()) return *c ? &(*c)->object() : nullptr;
    return nullptr;
}

Component* Operand::component() const {
    auto* c = value.as<Component*>();
    return c ? *c : nullptr;
}

// The order of this list is what "#k" counts in, so a change to the walk changes which component a
// script means. Components without a registered type are passed over, as there is nothing to
// compare.
std::vector<Component*> OperandResolver::componentsOf(const TypeInfo& type) const {
    std::vector<Component*> out;
    world_.forEachObject([&](SceneObject& o) {
        for (auto& c : o.allComponents()) {
            if (!c->isDestroyed() && c->type() && c->type()->isA(type)) out.push_back(c.get());
        }
        return true;
    });
    return out;
}

SceneObject* OperandResolver::objectAt(std::string_view path) const {
    for (Scene* s : world_.scenes()) {
        // A destroyed match does not end the search; the next scene is still asked.
        if (SceneObject* o = s->findPath(path); o && !o->isDestroyed()) return o;
    }
    return nullptr;
}

bool OperandResolver::resolve(std::string_view text, Operand& out, std::string& error) const {
    // Clears the setter of a reused Operand. root sets only the value for objects and components,
    // so an old setter would otherwise survive and make them look writable.
    out = {};
    if (text.empty()) {
        error = "missing operand";
        return false;
    }
    size_t pos = 0;
    if (!root(text, pos, out, error)) return false;
    while (pos < text.size()) {
        if (text[pos] == '.') {
            size_t start = ++pos;
            while (pos < text.size() && identChar(text[pos]))
                ++pos;
            // Catches a trailing dot and two dots in a row, where no name characters follow.
            if (pos == start) {
                error = "expected a name after \".\" in " + std::string(text);
                return false;
            }
            if (!step(text.substr(start, pos - start), out, error)) return false;
        } else if (text[pos] == '[') {
            size_t close = text.find(']', pos);
            std::string digits(text.substr(pos + 1, close == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : close - pos - 1));
            // The tests run in this order so that std::stoul below gets only digits, and at most
            // nine of them: 999999999 fits an unsigned long of 32 bits, so the conversion cannot
            // throw.
            if (close == std::string_view::npos || digits.empty() || digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](unsigned char c) { return std::isdigit(c); })) {
                error = "expected [index] in " + std::string(text);
                return false;
            }
            pos = close + 1;
            if (!index(std::stoul(digits), out, error)) return false;
        } else {
            error = "unexpected \"" + std::string(text.substr(pos)) + "\" in " + std::string(text);
            return false;
        }
    }
    return true;
}

bool OperandResolver::root(std::string_view text, size_t& pos, Operand& out,
                           std::string& error) const {
    if (text.front() == '/') {
        // The path runs to the first "." followed by a letter, or to a "[".
        size_t end = 1;
        // For "/A/Sphere.001.position" the first dot is followed by "0" and stays in the path; the
        // second is followed by "p" and ends it, leaving ".position" for resolve. An underscore
        // after the dot ends the path too.
        while (end < text.size() && text[end] != '[' &&
               !(text[end] == '.' && end + 1 < text.size() && identStart(text[end + 1])))
            ++end;
        std::string_view path = text.substr(0, end);
        SceneObject* o = objectAt(path);
        if (!o) {
            error = "no object at " + std::string(path);
            return false;
        }
        out.value = Value(o);
        pos = end;
        return true;
    }
    size_t end = 0;
    while (end < text.size() && identChar(text[end]))
        ++end;
    std::string typeName(text.substr(0, end));
    // The loop above also takes digits, so a text such as "2abc" gets this far and is refused by
    // its first character.
    if (typeName.empty() || !identStart(typeName.front())) {
        error = "an operand starts with a type name or an object path: " + std::string(text);
        return false;
    }
    const TypeInfo* type = TypeRegistry::get().find(typeName);
    if (!type) {
        error = "unknown type " + typeName;
        return false;
    }
    if (text.substr(end, 2) == "::") {
        size_t start = end + 2;
        end = start;
        while (end < text.size() && identChar(text[end]))
            ++end;
        std::string fieldName(text.substr(start, end - start));
        const FieldInfo* f = type->field(fieldName);
        if (!f || !f->isStatic) {
            error = typeName + " has no class-wide field \"" + fieldName + "\"";
            return false;
        }
        // A static field belongs to no instance, hence the null object for both reading and
        // writing. The setter keeps the FieldInfo pointer, so the type's registration must outlive
        // it.
        out.value = f->get(nullptr);
        out.set = [f](const Value& v) { return f->assign(nullptr, v); };
        pos = end;
        return true;
    }
    size_t nth = 0;  // 0: the only one
    if (end < text.size() && text[end] == '#') {
        size_t start = ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        std::string digits(text.substr(start, end - start));
        // Zero is refused because nth == 0 already means that no number was given. The length test
        // comes before std::stoul to keep it from overflowing.
        if (digits.empty() || digits.size() > 9 || std::stoul(digits) == 0) {
            error = "expected " + typeName + "#k with k counting from 1";
            return false;
        }
        nth = std::stoul(digits);
    }
    auto all = componentsOf(*type);
    if (all.empty()) {
        error = "no " + typeName + " in the loaded scenes";
        return false;
    }
    // Several matches without a number are an error rather than a silent choice of the first, so a
    // script cannot depend on load order without saying so.
    if (nth == 0 && all.size() > 1) {
        error = std::to_string(all.size()) + " objects have a " + typeName + "; pick one with " +
                typeName + "#k";
        return false;
    }
    if (nth > all.size()) {
        error =
            typeName + "#" + std::to_string(nth) + ": there are only " + std::to_string(all.size());
        return false;
    }
    // Scripts count from 1 and the vector from 0: "#2" among three components takes all[1].
    out.value = Value(all[nth == 0 ? 0 : nth - 1]);
    pos = end;
    return true;
}

// Names are looked up in a fixed order: a field of the current component, then the built-in
// members of its object, then a component type on that object. A field called "position" therefore
// hides the transform's. Axis letters are tried only on values that are not object references.
bool OperandResolver::step(std::string_view name, Operand& cur, std::string& error) const {
    const std::string n(name);
    if (Component* c = cur.component()) {
        if (const FieldInfo* f = c->type() ? c->type()->field(n) : nullptr) {
            // The setter may run after the component has been destroyed, so it holds a Ref and
            // asks it first instead of keeping the raw pointer.
            Ref<Component> ref(c);
            cur.value = f->get(c);
            cur.set = [f, ref](const Value& v) -> std::string {
                if (!ref) return "the component is gone";
                return f->assign(ref.get(), v);
            };
            return true;
        }
        // Not a field: the object's own members (position, other components...).
        cur.value = Value(&c->object());
        cur.set = nullptr;
    }
    if (auto* po = cur.value.as<SceneObject*>()) {
        // The pointer is copied out because po refers into cur.value, which the branches below
        // overwrite.
        SceneObject* o = *po;
        if (!o) {
            error = "cannot take ." + n + " of a null reference";
            return false;
        }
        Ref<SceneObject> ref(o);
        // Installs a transform value together with its setter and returns true, so a branch can
        // end in "return vec(...)". The setter captures its Ref and apply by value because it
        // outlives this call.
        auto vec = [&](Value v, std::function<void(SceneObject&, const Value&)> apply) {
            cur.value = std::move(v);
            cur.set = [ref, apply](const Value& nv) -> std::string {
                if (!ref) return "the object is gone";
                if (!nv.is<Vec3>() && !nv.is<Quat>()) return "expected [x, y, z]";
                apply(*ref.get(), nv);
                return {};
            };
            return true;
        };
        Transform& t = o->transform();
        if (n == "position")
            return vec(t.position(), [](SceneObject& x, const Value& v) {
                x.transform().setPosition(*v.as<Vec3>());
            });
        if (n == "localPosition")
            return vec(t.localPosition(), [](SceneObject& x, const Value& v) {
                x.transform().setLocalPosition(*v.as<Vec3>());
            });
        if (n == "localScale")
            return vec(t.localScale(), [](SceneObject& x, const Value& v) {
                x.transform().setLocalScale(*v.as<Vec3>());
            });
        if (n == "eulerAngles" || n == "localEulerAngles") {
            bool local = n == "localEulerAngles";
            return vec(local ? t.localEulerAngles() : t.eulerAngles(),
                       [local](SceneObject& x, const Value& v) {
                           // Three numbers are taken as Euler angles and converted; a value that
                           // is already a rotation is used as it is.
                           Quat q = v.is<Quat>() ? *v.as<Quat>() : math::euler(*v.as<Vec3>());
                           local ? x.transform().setLocalRotation(q) : x.transform().setRotation(q);
                       });
        }
        if (n == "screenCenter") {
            // Where a finger would go to touch it: the centre of its rectangle on screen, in
            // window pixels (as input takes them); null while it is not shown on a canvas.
            auto corners = UiSystem::of(world_).screenCorners(world_, *o);
            // Corners 0 and 2 lie diagonally opposite, so their average is the centre: (100, 40)
            // and (300, 100) give (200, 70).
            cur.value = corners ? Value(((*corners)[0] + (*corners)[2]) * 0.5f) : Value();
            cur.set = nullptr;
            return true;
        }
        if (n == "name" || n == "tag") {
            cur.value = Value(n == "name" ? o->name() : o->tag());
            cur.set = nullptr;
            return true;
        }
        if (const TypeInfo* type = TypeRegistry::get().find(n)) {
            // The first live component of that type, or of one derived from it, is taken. Unlike
            // in root, a second match is not an error.
            for (auto& c : o->allComponents()) {
                if (!c->isDestroyed() && c->type() && c->type()->isA(*type)) {
                    cur.value = Value(c.get());
                    cur.set = nullptr;
                    return true;
                }
            }
            error = o->path() + " has no " + n;
            return false;
        }
        error = o->path() + " has no field, member or component \"" + n + "\"";
        return false;
    }
    if (n.size() == 1) {
        float x;
        if (component(cur.value, n[0], x)) {
            int i = n[0] == 'x' ? 0 : n[0] == 'y' ? 1 : n[0] == 'z' ? 2 : 3;
            // The whole vector is captured as it was when read. Setting .y to 7 on (1, 2, 3)
            // passes (1, 7, 3) on, so a change made to x or z in the meantime is overwritten;
            // write soon after resolving.
            Value whole = cur.value;
            auto parentSet = cur.set;
            cur.value = Value(static_cast<double>(x));
            cur.set = nullptr;
            // Without a parent setter there is nowhere to send the rebuilt value, so the axis
            // stays read-only, as in ".screenCenter.x".
            if (parentSet) {
                cur.set = [parentSet, whole, i](const Value& v) -> std::string {
                    double d;
                    if (!v.toNumber(d)) return "expected a number";
                    return parentSet(withComponent(whole, i, static_cast<float>(d)));
                };
            }
            return true;
        }
    }
    error = "cannot take ." + n + " of " + describe(cur.value);
    return false;
}

bool OperandResolver::index(size_t i, Operand& cur, std::string& error) const {
    auto* list = cur.value.as<Value::List>();
    if (!list) {
        error = "cannot index " + describe(cur.value);
        return false;
    }
    if (i >= list->size()) {
        error = "index " + std::to_string(i) + " is out of range (" + std::to_string(list->size()) +
                " entries)";
        return false;
    }
    // Copied before cur.value is assigned, because list points into the value being replaced.
    Value::List whole = *list;
    auto parentSet = cur.set;
    cur.value = whole[i];
    cur.set = nullptr;
    if (parentSet) {
        // mutable lets the closure change its own copy of the list. That copy keeps earlier
        // writes, so calling the setter again with another value sends a list with the newest
        // entry.
        cur.set = [parentSet, whole, i](const Value& v) mutable -> std::string {
            whole[i] = v;
            return parentSet(Value(whole));
        };
    }
    return true;
}

}  // namespace sb
