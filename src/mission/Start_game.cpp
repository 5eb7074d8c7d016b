/*
 * Takes a level from load to play without waiting for the player. The first run enables the follow
 * camera and calls stopstartanim, which writes the briefing line, hides the opening's objects,
 * turns on the timer and aims the camera. Its last act is to deactivate its own object. References
 * and components that are absent are skipped one by one, so a scene may lack some of them.
 */
#include "mission/Start_game.h"

#include "cameras/SmoothFollow_QVD1.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"

using namespace sb;

SB_REFLECT(Start_game, sb::Behaviour) {
    r.field("dialogmission", &Start_game::dialogmission)
        .describe("The opening dialog this starter shows and closes");
    r.field("animationstopbt", &Start_game::animationstopbt)
        .describe("The skip button, hidden once the opening is over");
    r.field("maincam", &Start_game::maincam)
        .describe("The main camera, whose follow camera it points at the robot");
    r.field("statementtxt", &Start_game::statementtxt)
        .describe("The label that gets the level's briefing line");
    r.op("stopstartanim", &Start_game::stopstartanim)
        .describe("Ends the opening and starts play (its first run, and the skip button)");
}

namespace {
SmoothFollow_QVD1* followCamera(World& world) {
    // Null covers two cases, no object with the tag and a camera without the component, so callers
    // need a single test.
    SceneObject* cam = world.findWithTag("MainCamera");
    return cam ? cam->component<SmoothFollow_QVD1>() : nullptr;
}
}  // namespace

void Start_game::onStart() {
    if (auto* follow = followCamera(world())) follow->setEnabled(true);
    stopstartanim();
}

void Start_game::stopstartanim() {
    stopAllSequences();
    // A level without a line (or an index that is no level) leaves the label as it is.
    const LevelRow* level = LevelTable::of(world()).row(GlobalScripts::CurrLevelIndex);
    if (level && !level->briefing.empty()) {
        if (Text* label = statementtxt.get()) label->text = level->briefing;
    }
    // Shown and hidden in one step: the dialog stays hidden, but what sits on it sees one
    // enable and one disable.
    if (SceneObject* dialog = dialogmission.get()) {
        dialog->setActive(true);
        dialog->setActive(false);
    }
    if (SceneObject* skip = animationstopbt.get()) skip->setActive(false);
    SceneObject* cam = world().findWithTag("MainCamera");
    // The timer's first run loads the level's time limit, so the countdown begins once it is
    // enabled here.
    if (auto* timer = cam ? cam->component<TimeController_QVD1>() : nullptr)
        timer->setEnabled(true);
    if (auto* follow = cam ? cam->component<SmoothFollow_QVD1>() : nullptr) {
        follow->setEnabled(true);
        follow->target = maincam;
        // Distance and height come from startmission_QVD1, so a level opened this way starts with
        // the same camera trail, 41.12 and 7, as one opened through the briefing.
        follow->distance = startmission_QVD1::kCameraDistance;
        follow->height = startmission_QVD1::kCameraHeight;
    }
    // Kept last, so the label, timer and camera are all set before this object goes inactive.
    object().setActive(false);
}
