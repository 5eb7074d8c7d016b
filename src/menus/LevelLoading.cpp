#include "menus/LevelLoading.h"

#include <algorithm>

#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

sb::Sequence LevelLoading::run(sb::World& world, sb::Ref<sb::Slider> loadingBar,
                               sb::Ref<sb::Text> loadingText, std::string scene) {
    co_await sb::nextFrame();
    auto op = sb::SceneManager::of(world).loadSceneAsync(scene);
    if (!op) {
        sb::log("cannot load " + scene);
        co_return;
    }
    op->setAllowSceneActivation(false);
    float own = 0;  // the bar's value when the screen has no bar
    while (!op->isDone()) {
        float value;
        if (sb::Slider* bar = loadingBar.get()) {
            bar->setValue(bar->value() + world.time().deltaTime / kFillSeconds);
            value = bar->value();
        } else {
            own = std::min(1.0f, own + world.time().deltaTime / kFillSeconds);
            value = own;
        }
        if (sb::Text* label = loadingText.get()) label->text = sb::formatP0(value);
        // Only a full bar lets the scene in; the slider keeps its value in 0..1, so full is
        // exactly 1.
        if (op->progress() >= kReadyProgress && value == 1.0f) op->setAllowSceneActivation(true);
        co_await sb::nextFrame();
    }
    if (op->failed()) sb::log("cannot load " + scene + ": " + op->error());
}
