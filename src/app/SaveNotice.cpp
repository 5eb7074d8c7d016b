/*
 * Builds a hidden strip with a label among the kept objects and shows or hides it as saving fails
 * or recovers. install creates the objects, stores references to the strip and label, and
 * registers a watcher with the SaveSystem; from then on each reported problem arrives in show,
 * which updates the fields, the text and the visibility together.
 */
#include "app/SaveNotice.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/store/SaveSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace sb {

SB_REFLECT(SaveNotice, Behaviour) {
    r.field("shown", &SaveNotice::shown)
        .describe("The strip saying the progress could not be saved is on screen");
    r.field("message", &SaveNotice::message).describe("What the strip says; empty while hidden");
    r.field("panel", &SaveNotice::panel).describe("The strip's panel");
    r.field("label", &SaveNotice::label).describe("The strip's label");
}

SaveNotice& SaveNotice::install(World& world) {
    SceneObject& root = world.createObjectIn(world.keptScene(), "SaveNotice");
    root.add<Canvas>().sortingOrder = kSortingOrder;
    SaveNotice& self = root.add<SaveNotice>();

    SceneObject& strip = world.createObjectIn(world.keptScene(), "Strip", &root.transform());
    strip.add<UiRect>().place(Vec2(0.5f, 1), Vec2(0, -4), Vec2(460, 56), Vec2(0.5f, 1));
    Image& background = strip.add<Image>();
    background.color = Vec4(0.55f, 0.08f, 0.06f, 0.92f);
    background.raycastTarget = false;
    SceneObject& text = world.createObjectIn(world.keptScene(), "Label", &strip.transform());
    text.add<UiRect>().stretch(12, 4, 12, 4);
    Text& label = text.add<Text>();
    label.fontSize = 16;
    label.minFontSize = 10;
    label.alignment = Text::Alignment::MiddleCenter;
    label.color = Vec4(1, 1, 1, 1);
    // Only the strip is switched off, not the root carrying the canvas and this component.
    strip.setActive(false);
    self.panel.reset(&strip);
    self.label.reset(&label);

    // The watcher holds a Ref, not a pointer, so a report arriving after the notice is destroyed
    // does nothing.
    Ref<SaveNotice> notice(&self);
    SaveSystem::of(world).watch([notice](const std::string& problem) {
        if (SaveNotice* n = notice.get()) n->show(problem);
    });
    return self;
}

void SaveNotice::show(const std::string& problem) {
    shown = !problem.empty();
    message = problem;
    // Both references are tested because the label or strip may be gone while this component
    // lives.
    if (Text* t = label.get()) t->text = problem;
    if (SceneObject* p = panel.get()) p->setActive(shown);
}

}  // namespace sb
