#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// Steps the world and level screens share.
namespace menus {

// Opens a world or level button: its button becomes interactable and its lock picture (the
// child at `lockChild`) inactive. An entry without a button or without that child opens what
// it has.
void openEntry(sb::SceneObject* entry, int lockChild);
// Opens entries 0 .. count - 1 of `entries` (no more than there are).
void openEntries(const std::vector<sb::Ref<sb::SceneObject>>& entries, int32_t count,
                 int lockChild);
// Reads a saved count, brings it into [low, high] and writes the result back at once when
// it changed; returns it.
int32_t clampStoredCount(std::string_view key, int32_t low, int32_t high);

}  // namespace menus
