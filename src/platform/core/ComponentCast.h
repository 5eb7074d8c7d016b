#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Component.h"

namespace sb {

// The component as a T, or null: what dynamic_cast<T*> answers, worked out once for each
// class it meets. Where a component of a class starts as a T is the same for every component
// of that class, so the second and later asks cost a table lookup instead of a walk over the
// class's bases (which a failed cast pays in full: a blast asks each of a hundred blocks for
// its body, past its renderer and collider).
template <class T>
T* componentAs(Component& c) {
    constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
    const std::type_info* type = &typeid(c);
    // The classes met last, each in the slot its type record's address picks: nearly every ask
    // finds its class there and skips the table's hashing (a division) and its node. Frames
    // ask a few dozen times for components on objects carrying a dozen classes each.
    struct Recent {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNoCast;
    };
    static Recent recent[16];
    const auto bits = reinterpret_cast<std::uintptr_t>(type);
    Recent& slot = recent[((bits >> 4) ^ (bits >> 9)) & 15];
    if (slot.type != type) {
        static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
        auto [it, fresh] = offsets.try_emplace(type, kNoCast);
        if (fresh) {
            if (T* t = dynamic_cast<T*>(&c))
                it->second = reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(&c);
        }
        slot = {type, it->second};
    }
    if (slot.offset == kNoCast) return nullptr;
    return static_cast<T*>(static_cast<void*>(reinterpret_cast<char*>(&c) + slot.offset));
}

}  // namespace sb
