/*
 * Shared helpers that unlock menu buttons and repair saved progress counts; they only ever open
 * entries and never lock them.
 */
#include "menus/MenuEntries.h"

#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"

using namespace sb;

namespace menus {

void openEntry(SceneObject* entry, int lockChild) {
    if (!entry) return;
    if (Button* button = entry->component<Button>()) button->interactable = true;
    Transform& t = entry->transform();
    if (lockChild >= 0 && lockChild < t.childCount()) t.child(lockChild)->object().setActive(false);
}

void openEntries(const std::vector<Ref<SceneObject>>& entries, int32_t count, int lockChild) {
    // A count of 0 or less opens nothing, and unset entries are passed over.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < entries.size(); ++i)
        openEntry(entries[static_cast<size_t>(i)].get(), lockChild);
}

int32_t clampStoredCount(std::string_view key, int32_t low, int32_t high) {
    const int32_t stored = Prefs::GetInt(key);
    const int32_t clamped = stored <= low ? low : (stored >= high ? high : stored);
    // A missing key is written too, even when the value needed no change. With limits 1 and 4, a
    // stored 7 becomes 4.
    if (clamped != stored || !Prefs::HasKey(key)) Prefs::SetInt(key, clamped);
    return clamped;
}

}  // namespace menus
