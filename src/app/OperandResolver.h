#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace sb {

class Component;
class SceneObject;
class World;
struct TypeInfo;

// What an operand names, read now, and how to write it when it can be written.
struct Operand {
    Value value;
    // Writes a new value; "" on success, else what was wrong. Null when read-only.
    std::function<std::string(const Value&)> set;

    SceneObject* object() const;   // the object named (a component's object too); or null
    Component* component() const;  // the component named; or null
};

// Resolves the operands of automation scripts through reflection, the way the game's own
// texts name things rather than how a scene is laid out:
//   Type.field        that field of the one component of class Type (or derived) among all
//                     objects of the loaded scenes and the kept ones, active or not
//   Type#2.field      the second in load order, counting from 1
//   Type::field       a class-wide field
//   /Canvas/HUD/Pause an object by path (its first scene that has it)
// followed by any of: .field (through references: an object field continues into that
// object), .Type (a component of an object), [i] (an array entry), .position / .eulerAngles
// (world), .localPosition / .localEulerAngles / .localScale, .name / .tag, and .x .y .z .w of
// a vector or rotation (rotations read as Euler degrees). A path ends at the first "." that
// is followed by a letter, so names such as "Sphere.001" still work.
class OperandResolver {
  public:
    explicit OperandResolver(World& world) : world_(world) {}

    bool resolve(std::string_view text, Operand& out, std::string& error) const;
    // Every component of `type` in load order (scenes as loaded, kept objects last).
    std::vector<Component*> componentsOf(const TypeInfo& type) const;
    SceneObject* objectAt(std::string_view path) const;

  private:
    bool root(std::string_view text, size_t& pos, Operand& out, std::string& error) const;
    bool step(std::string_view name, Operand& cur, std::string& error) const;
    bool index(size_t i, Operand& cur, std::string& error) const;

    World& world_;
};

}  // namespace sb
