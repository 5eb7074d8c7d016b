/*
 * Turns a stored robot number into colours and visible parts when the level starts. The number is
 * first brought into range, then both part lists are painted and the extras switched. Tools can
 * run the same step again through the op.
 */
#include "world/RobotLook.h"

#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(RobotLook, sb::Behaviour) {
    r.field("bodyColors", &RobotLook::bodyColors)
        .describe("The body colour of each robot, by robot index");
    r.field("trimColors", &RobotLook::trimColors)
        .describe("The trim colour of each robot, by robot index");
    r.field("bodyParts", &RobotLook::bodyParts)
        .describe("Objects whose meshes (and all below them) take the body colour");
    r.field("trimParts", &RobotLook::trimParts)
        .describe("Objects whose meshes (and all below them) take the trim colour");
    r.field("extras", &RobotLook::extras)
        .describe("Per robot, the parts only that robot has; shown for the chosen one");
    r.field("chosen", &RobotLook::chosen)
        .describe("The robot whose look was applied; written by the code");
    r.op("apply", &RobotLook::apply)
        .describe("Applies robot N's look (clamped to the robots there are)");
}

namespace {

// Unset parts are skipped, so a gap in the list does not stop the rest.
void paint(const std::vector<Ref<SceneObject>>& parts, const Vec4& color) {
    for (const auto& part : parts) {
        SceneObject* o = part.get();
        if (!o) continue;
        // The forms are mostly inactive at level start; they must be dressed all the same.
        for (MeshRenderer* mesh : o->componentsBelow<MeshRenderer>(true))
            mesh->setColor(color);
    }
}

}  // namespace

// The longest list decides. With 2 body colours, 3 trim colours and 1 extra there are 3 looks, and
// robot 2 leaves the body colour as it is.
int RobotLook::lookCount() const {
    const size_t n = std::max({bodyColors.size(), trimColors.size(), extras.size()});
    return static_cast<int>(n);
}

// With 3 looks, 2 stays 2 while 3 and -1 become 0. Without looks the result is still 0, so apply
// checks each list before indexing it.
int RobotLook::robotFor(int stored) const {
    return stored >= 0 && stored < lookCount() ? stored : 0;
}

void RobotLook::apply(int robot) {
    chosen = robotFor(robot);
    const auto index = static_cast<size_t>(chosen);
    if (index < bodyColors.size()) paint(bodyParts, bodyColors[index]);
    if (index < trimColors.size()) paint(trimParts, trimColors[index]);
    for (size_t i = 0; i < extras.size(); ++i) {
        if (SceneObject* o = extras[i].get()) o->setActive(i == index);
    }
}

void RobotLook::onStart() {
    // On the level's first frame, before anything is drawn.
    apply(Prefs::GetInt(PrefsKeys::MyPlayers));
}
