/*
 * Prints the loaded scenes as an indented tree by walking each scene's roots and recursing through
 * the children of their transforms. Each object's line is followed by its components and their
 * instance fields, read through reflection, and then by its children one level deeper.
 */
#include "app/SceneDump.h"

#include <functional>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void SceneDump::write(World& world, std::ostream& out, bool describe) {
    // Held in a std::function so that the lambda can call itself by name.
    std::function<void(const SceneObject&, int)> object = [&](const SceneObject& o, int depth) {
        if (o.isDestroyed()) return;
        std::string pad(static_cast<size_t>(depth) * 2, ' ');
        out << pad << '"' << o.name() << '"';
        if (o.tag() != "Untagged") out << " tag=" << o.tag();
        if (o.layer() != 0) out << " layer=" << o.layer();
        // An object that is on by itself but not in the tree is held off by an ancestor, which the
        // middle case reports.
        out << (o.activeInTree() ? " active"
                : o.activeSelf() ? " (parent inactive)"
                                 : " inactive")
            << '\n';
        for (auto& c : o.allComponents()) {
            if (c->isDestroyed()) continue;
            const TypeInfo* type = c->type();
            out << pad << "  [" << (type ? type->name : "unregistered component") << ']'
                << (c->isEnabled() ? "" : " disabled") << '\n';
            if (!type) continue;
            type->forEachField([&](const FieldInfo& f) {
                // Static fields belong to no single component, and the enabled state is already
                // shown by " disabled".
                if (f.isStatic || f.name == "enabled") return;
                out << pad << "    " << f.name << " = " << f.get(c.get()).toString();
                if (describe && !f.description.empty()) out << "  # " << f.description;
                out << '\n';
            });
        }
        for (const SceneObject* child : o.transform().children())
            object(*child, depth + 1);
    };
    for (Scene* s : world.scenes()) {
        if (s == &world.keptScene()) {
            if (s->roots().empty()) continue;
            out << "kept across loads\n";
        } else {
            out << "scene \"" << s->name() << "\" (build index " << s->buildIndex()
                << (s == world.activeScene() ? ", active" : "") << ")\n";
        }
        for (const SceneObject* root : s->roots())
            object(*root, 1);
    }
}

}  // namespace sb
