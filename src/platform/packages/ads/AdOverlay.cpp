/*
 * Builds and runs the full-screen ad. open assembles the object tree while it is inactive, fills
 * in the state and hooks, and then activates it. Each frame a rewarded video counts down until it
 * is earned, and the buttons reach Close and Click through bindings that hold the operation's
 * name. The owner hears of events only through the hooks, with `earned` fired while the overlay is
 * still open and `closed` after its destruction has been requested.
 */
#include "platform/packages/ads/AdOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace sb {

// The names "Close" and "Click" are also the strings that open binds to the buttons, so a rename
// must be made in both places.
SB_REFLECT(AdOverlay, Behaviour) {
    r.field("placementId", &AdOverlay::placementId).describe("Placement ID of the ad shown");
    r.field("rewarded", &AdOverlay::rewarded)
        .describe("A rewarded video (earned by watching it to the end)");
    r.field("remaining", &AdOverlay::remaining)
        .describe("Seconds of video still to play (real time)");
    r.field("earnedReward", &AdOverlay::earnedReward).describe("The video has played to its end");
    r.field("label", &AdOverlay::label).describe("The ad's label");
    r.op("Close", &AdOverlay::Close).describe("Closes the ad (its close button)");
    r.op("Click", &AdOverlay::Click).describe("A press on the ad itself");
}

namespace {

OpBinding bind(SceneObject& target, const char* op) {
    OpBinding b;
    b.target.reset(&target);
    b.component = "AdOverlay";
    b.op = op;
    return b;
}

}  // namespace

AdOverlay& AdOverlay::open(World& world, const std::string& placementId, bool rewarded,
                           float videoSeconds, Hooks hooks) {
    SceneObject& root = world.createObjectIn(world.keptScene(), "AdOverlay");
    root.setActive(false);  // built whole, then shown
    root.add<Canvas>().sortingOrder = kSortingOrder;
    AdOverlay& self = root.add<AdOverlay>();
    self.placementId = placementId;
    self.rewarded = rewarded;
    // A plain ad has nothing to count down; a negative length counts as 0, which earns the reward
    // on the first frame.
    self.remaining = rewarded ? std::max(0.0f, videoSeconds) : 0.0f;
    self.hooks_ = std::move(hooks);

    SceneObject& body = world.createObjectIn(world.keptScene(), "Body", &root.transform());
    body.add<UiRect>().stretch();
    body.add<Image>().color = Vec4(0.05f, 0.06f, 0.09f, 0.96f);
    // The binding targets root because the AdOverlay component sits there, not on the button's own
    // object.
    body.add<Button>().onClick = bind(root, "Click");

    SceneObject& title = world.createObjectIn(world.keptScene(), "Label", &body.transform());
    title.add<UiRect>().stretch(40, 80, 40, 80);
    Text& text = title.add<Text>();
    text.fontSize = 28;
    text.alignment = Text::Alignment::MiddleCenter;
    self.label.reset(&text);

    SceneObject& close = world.createObjectIn(world.keptScene(), "Close", &root.transform());
    close.add<UiRect>().place(Vec2(1, 1), Vec2(-16, -16), Vec2(56, 56), Vec2(1, 1));
    close.add<Image>().color = Vec4(0.85f, 0.85f, 0.85f, 1);
    Button& closeButton = close.add<Button>();
    closeButton.onClick = bind(root, "Close");
    // Enter and a controller's A or B close it too; the ad itself takes no focus, so no key
    // clicks it by accident.
    FocusGroup& keys = close.add<FocusGroup>();
    keys.first = {Ref<Button>(&closeButton)};
    keys.back.reset(&closeButton);
    SceneObject& x = world.createObjectIn(world.keptScene(), "X", &close.transform());
    x.add<UiRect>().stretch();
    Text& xText = x.add<Text>();
    xText.text = "X";
    xText.fontSize = 30;
    xText.color = Vec4(0.1f, 0.1f, 0.1f, 1);
    xText.alignment = Text::Alignment::MiddleCenter;

    // Needs the placement, the remaining time and the label reference, so it comes after all of
    // them are set.
    self.refreshLabel();
    root.setActive(true);
    return self;
}

void AdOverlay::refreshLabel() {
    Text* t = label.get();
    if (!t) return;
    if (!rewarded) {
        t->text = "Advertisement\n" + placementId;
    } else if (!earnedReward) {
        // Rounded up, so 4.2 seconds left reads as 5 and the last fraction of a second still reads
        // as 1.
        t->text = fmt::format("Rewarded video\n{}\nReward in {} s", placementId,
                              static_cast<int>(std::ceil(remaining)));
    } else {
        t->text = "Rewarded video\n" + placementId + "\nReward earned";
    }
}

void AdOverlay::onFrame() {
    if (!rewarded || earnedReward || closed_) return;
    remaining -= world().time().unscaledDeltaTime;
    // The small tolerance absorbs the rounding left by many float subtractions, which could
    // otherwise cost one more frame.
    if (remaining <= 1e-5f) {
        remaining = 0;
        earnedReward = true;
        refreshLabel();
        // earnedReward is set first, so the hook fires once. It is called through a copy, and no
        // member is touched afterwards, because the callback may close this overlay.
        auto earned = hooks_.earned;
        if (earned) earned();
        return;
    }
    refreshLabel();
}

void AdOverlay::Close() {
    if (closed_) return;
    // Set before anything else, so a second press or a Close from inside the hook does nothing.
    closed_ = true;
    // Copied before destroy, so the call below does not depend on this object's members. The hook
    // runs whether or not the reward was earned.
    auto closed = hooks_.closed;
    world().destroy(object());
    if (closed) closed();
}

// Only reports the press; the ad stays open and the countdown goes on, so each further press is
// reported too.
void AdOverlay::Click() {
    if (closed_) return;
    auto clicked = hooks_.clicked;
    if (clicked) clicked();
}

}  // namespace sb
