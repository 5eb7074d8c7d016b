/*
 * Verifies that the numbers wired into the world and level buttons match the level table. Each
 * selection screen found in a scene is turned into one or more rules, which say what operation a
 * list's buttons must call, the number of the first one and how many are allowed. One checker then
 * runs all rules and stops at the first fault. The check can take a scene that is already built,
 * or build each scene of the build list in turn.
 */
#include "menus/LevelButtonsCheck.h"

#include <vector>

#include "menus/LevelSelection_QVD1.h"
#include "menus/MissionOneSelection_QVD1.h"
#include "menus/MissionTwoSelection_QVD1.h"
#include "platform/content/BuildList.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "state/LevelTable.h"

using namespace sb;

namespace {

// Builds the path from the object upwards, putting each parent's name in front: an object C under
// B under root A gives "/A/B/C".
std::string pathOf(const SceneObject& o) {
    std::string path = "/" + o.name();
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        path = "/" + t->object().name() + path;
    return path;
}

// The entries of one list must each call `op` with the number `first` + their place, and
// there may be no more of them than `most`.
struct ListRule {
    std::string list;  // "Type.field", for the message
    // Borrowed from the screen component, so a rule must not outlive the scene it was made from.
    const std::vector<Ref<SceneObject>>* entries;
    const char* op;
    int first;
    int most;
    const char* what;  // "world" or "level", for the message
};

// Returns the first fault in list order, or an empty error. With `first` 5, entry 3 has to pass 8.
ContentError checkList(const ListRule& rule, const std::string& file) {
    const auto fault = [&](size_t i, const std::string& message) {
        return ContentError{file, "", rule.list + "[" + std::to_string(i) + "]: " + message};
    };
    // Only entries that are present are judged: a list shorter than `most` passes, while a surplus
    // button is a fault.
    for (size_t i = 0; i < rule.entries->size(); ++i) {
        const SceneObject* entry = (*rule.entries)[i].get();
        if (!entry) continue;  // the loader has already refused a reference that names nothing
        const int wanted = rule.first + static_cast<int>(i);
        // Tested before the button itself, so a surplus entry is reported as such whatever number
        // it carries. With `most` 0 the first entry that names an object already fails.
        if (static_cast<int>(i) >= rule.most)
            return fault(i, pathOf(*entry) + " is one " + rule.what +
                                " button more than the level table has there");
        const Button* button = entry->component<Button>();
        double arg = 0;
        // The number is converted last, and `arg` is used further down only when that succeeded.
        if (!button || button->onClick.op != rule.op || !button->onClick.arg.toNumber(arg))
            return fault(i, pathOf(*entry) + " does not call " + rule.op + " with a number");
        // The second test catches fractions: 3.5 is cut to 3 and could match the wanted number,
        // but it differs from its whole part and is refused.
        if (static_cast<int>(arg) != wanted || arg != static_cast<int>(arg))
            return fault(i, pathOf(*entry) + " starts " + rule.what + " " +
                                button->onClick.arg.toString() + "; the level table has " +
                                rule.what + " " + std::to_string(wanted) + " there");
    }
    return {};
}

// Gathers the components of one type below all roots of the scene. The pointers belong to the
// scene.
template <class T>
std::vector<T*> screensIn(const Scene& scene) {
    std::vector<T*> found;
    for (SceneObject* root : scene.roots()) {
        for (T* t : root->componentsBelow<T>(true))
            found.push_back(t);
    }
    return found;
}

}  // namespace

namespace menus {

// All rules are collected before any is checked, so world buttons are reported ahead of level
// buttons when both are wrong.
ContentError checkLevelButtons(const LevelTable& levels, const Scene& scene,
                               const std::string& file) {
    std::vector<ListRule> rules;
    for (const LevelSelection_QVD1* s : screensIn<LevelSelection_QVD1>(scene)) {
        // World buttons pass the world's index from 0.
        rules.push_back({"LevelSelection_QVD1.levelsContent", &s->levelsContent, "SelectMission", 0,
                         levels.worldCount(), "world"});
    }
    for (const MissionOneSelection_QVD1* s : screensIn<MissionOneSelection_QVD1>(scene)) {
        const std::vector<Ref<SceneObject>>* lists[] = {&s->levelsContent1, &s->levelsContent2,
                                                        &s->levelsContent3, &s->levelsContent4};
        // Worlds count from 1 and the array from 0, hence `w - 1`.
        for (int w = 1; w <= 4; ++w) {
            // The first level is asked only for a world the table has. For any other world the
            // limit becomes 0, so a button left in its list is a fault.
            const bool has = levels.hasWorld(w);
            rules.push_back({"MissionOneSelection_QVD1.levelsContent" + std::to_string(w),
                             lists[w - 1], "SelectLevel", has ? levels.firstLevelOf(w) : 0,
                             has ? levels.levelsPerWorld() : 0, "level"});
        }
    }
    // This screen serves one fixed world, so a single rule covers it.
    for (const MissionTwoSelection_QVD1* s : screensIn<MissionTwoSelection_QVD1>(scene)) {
        const int w = MissionTwoSelection_QVD1::kWorld;
        const bool has = levels.hasWorld(w);
        rules.push_back({"MissionTwoSelection_QVD1.levelsContent", &s->levelsContent, "SelectLevel",
                         has ? levels.firstLevelOf(w) : 0, has ? levels.levelsPerWorld() : 0,
                         "level"});
    }
    for (const ListRule& rule : rules) {
        ContentError e = checkList(rule, file);
        if (!e.empty()) return e;
    }
    return {};
}

// An unreadable build list or a scene that fails to build ends the check with that error; later
// scenes are then not looked at.
ContentError checkLevelButtons(const LevelTable& levels) {
    ContentError error;
    std::string unsafe;
    BuildList build;
    if (!BuildList::read(Assets::resolve("build.json", unsafe), "build.json", build, error))
        return error;
    // Holds the scenes built for the check and is destroyed on return.
    World scratch;
    for (int i = 0; i < build.size(); ++i) {
        const BuildList::Entry& e = *build.at(i);
        // An entry without a file has no scene to build. Its place still counts, because `i` is
        // passed on as the build index.
        if (e.file.empty()) continue;
        SceneBuilder builder(scratch, e.file, e.name, i);
        if (!builder.run()) return builder.error();
        error = checkLevelButtons(levels, *builder.scene(), e.file);
        if (!error.empty()) return error;
    }
    return {};
}

}  // namespace menus
