/*
 * Builds the row of form buttons once, when the component is created. The forms come from the
 * transformation controller on the object tagged "controls", reduced to those that have a row in
 * the world's form table. The first child of the button row serves as the template: it is copied
 * for the later forms and then becomes the first form's button itself.
 */
#include "player/FormButtons.h"

#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/Sprite.h"
#include "player/FormTable.h"
#include "player/RoboTransformControler_QVD1.h"

using namespace sb;

SB_REFLECT(FormButtons, sb::Behaviour) {
    r.field("buttons", &FormButtons::buttons)
        .describe("The HUD row that gets one button per form, \"To_<form>\" (unset: this object)");
    r.field("spacing", &FormButtons::spacing)
        .describe("Distance between neighbouring form buttons' centres, in reference pixels");
}

namespace {

// The forms the player has, in `players` order, each with its row.
std::vector<std::pair<SceneObject*, const FormRow*>> formsOf(World& world) {
    std::vector<std::pair<SceneObject*, const FormRow*>> forms;
    SceneObject* controls = world.findWithTag("controls");
    auto* ctl = controls ? controls->component<RoboTransformControler_QVD1>() : nullptr;
    if (!ctl) return forms;
    for (const auto& ref : ctl->players) {
        SceneObject* form = ref.get();
        // Empty slots and objects whose name has no row are skipped, so a button's place can
        // differ from the form's index in `players`.
        const FormRow* row = form ? FormTable::of(world).find(form->name()) : nullptr;
        if (row) forms.emplace_back(form, row);
    }
    return forms;
}

void setUp(SceneObject& button, const FormRow& row, size_t place, float x) {
    button.setName("To_" + row.name);
    Vec3 at = button.transform().localPosition();
    at.x = x;
    button.transform().setLocalPosition(at);
    if (auto* b = button.component<Button>()) b->onClick.arg = Value(row.name);
    if (auto* keys = button.component<KeyShortcut>()) {
        keys->keys.clear();
        // Place 0 gets Num1 and place 2 the key two values after it. From the tenth button on the
        // list stays empty, as the template's keys were cleared above.
        if (place < 9) keys->keys.push_back(Key(static_cast<int>(Key::Num1) + int(place)));
    }
    Transform* icon = button.transform().find("Icon");
    Image* image = icon ? icon->object().component<Image>() : nullptr;
    // Without an icon path, or when loading fails, the button keeps the image it came with.
    if (image && !row.icon.empty()) {
        std::string error;
        if (auto sprite = Assets::load<Sprite>(row.icon, error)) {
            image->sprite.path = row.icon;
            image->sprite.ptr = std::move(sprite);
        } else {
            log("form button: " + error);
        }
    }
}

}  // namespace

void FormButtons::onCreate() {
    Transform& own = buttons ? buttons->transform() : transform();
    if (own.childCount() == 0) return;
    SceneObject& first = own.child(0)->object();
    const auto forms = formsOf(world());
    // Must come before the computation of left: size() is unsigned, so with no forms size() - 1
    // would wrap to a huge number.
    if (forms.empty()) return;
    // The copies are taken before the first button is set up, so each starts as the scene
    // wrote it.
    const float left = -spacing * float(forms.size() - 1) / 2.0f;
    // With five forms and a spacing of 52, left is -104 and the centres lie at -104, -52, 0, 52
    // and 104.
    for (size_t i = 1; i < forms.size(); ++i) {
        SceneObject& copy = world().instantiate(first, &own);
        setUp(copy, *forms[i].second, i, left + spacing * float(i));
    }
    setUp(first, *forms[0].second, 0, left);
}
