/*
 * Turns a Value into a plain number or into readable text. toNumber tries the numeric alternatives
 * in turn and reports failure for the rest, while toString visits whichever alternative is held
 * and calls itself again for the elements of a list.
 */
#include "platform/core/Value.h"

#include <fmt/format.h>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sb {

// On failure `out` keeps whatever the caller had in it, so test the result before reading it.
// Integers beyond 2^53 may be rounded by the conversion.
bool Value::toNumber(double& out) const {
    if (auto* i = as<int64_t>()) {
        out = static_cast<double>(*i);
        return true;
    }
    if (auto* d = as<double>()) {
        out = *d;
        return true;
    }
    if (auto* b = as<bool>()) {
        out = *b ? 1.0 : 0.0;
        return true;
    }
    return false;
}

std::string Value::toString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        // {:g} keeps six significant digits: 1234567.0 prints as 1.23457e+06, so the text may not
        // read back as the same number.
        std::string operator()(double d) const { return fmt::format("{:g}", d); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Vec2& v) const {
            return fmt::format("[{:g}, {:g}]", v.x, v.y);
        }
        std::string operator()(const Vec3& v) const {
            return fmt::format("[{:g}, {:g}, {:g}]", v.x, v.y, v.z);
        }
        std::string operator()(const Vec4& v) const {
            return fmt::format("[{:g}, {:g}, {:g}, {:g}]", v.x, v.y, v.z, v.w);
        }
        std::string operator()(const Quat& q) const {
            // Printed as three Euler angles, so a rotation looks just like a Vec3 in the output.
            Vec3 e = math::eulerAngles(q);
            return fmt::format("[{:g}, {:g}, {:g}]", e.x, e.y, e.z);
        }
        std::string operator()(SceneObject* o) const {
            return o ? "\"" + o->name() + "\"" : "null";
        }
        std::string operator()(Component* c) const {
            return c ? "\"" + c->object().name() + "\"" : "null";
        }
        std::string operator()(const List& l) const {
            std::string s = "[";
            for (size_t i = 0; i < l.size(); ++i)
                s += (i ? ", " : "") + l[i].toString();
            return s + "]";
        }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace sb
