/*
 * Takes a banner through loading, display and removal. show() records the wish to be up, then
 * either builds the strip at once or starts a timed load in the AdSimulator; the answer arrives in
 * answerLoad(), which puts the strip up only if the wish still stands. registerForImpressions()
 * has to come before show(), since the owner supplies the world everything is built in. dispose()
 * is final.
 */
#include "platform/packages/ads/BannerAd.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/packages/ads/AdSimulator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace sb {

BannerAd::BannerAd(std::string placementId) : placementId_(std::move(placementId)) {
    if (placementId_.empty()) throw std::invalid_argument("an ad needs a placement ID");
    // The load callback holds this cell weakly, so after dispose() resets it a late answer finds
    // nothing and cannot reach a destroyed banner.
    self_ = std::make_shared<BannerAd*>(this);
}

BannerAd::~BannerAd() {
    dispose();
}

void BannerAd::registerForImpressions(SceneObject& owner) {
    owner_.reset(&owner);
    registered_ = true;
}

void BannerAd::show() {
    if (disposed_) return;
    if (!registered_) throw std::logic_error("the ad is not registered with its owner");
    wanted_ = true;
    if (loaded_) {
        putUp();
        return;
    }
    if (loadToken_) return;  // already loading
    SceneObject* o = owner_.get();
    if (!o) return;
    AdSimulator& sim = AdSimulator::of(o->world());
    sim.noteLoadStarted(placementId_);
    const auto& setup = sim.setupFor(placementId_);
    loadToken_ = std::make_shared<char>(0);
    std::weak_ptr<BannerAd*> self = self_;
    sim.after(setup.loadSeconds, loadToken_, [self, fills = setup.fills, error = setup.error] {
        if (auto s = self.lock()) (*s)->answerLoad(fills, error);
    });
}

void BannerAd::answerLoad(bool fills, const std::string& error) {
    // Cleared before the callbacks, so that after a failed load the next show(), even one made
    // inside onError, starts a new load.
    loadToken_.reset();
    if (!fills) {
        auto cb = onError;
        if (cb) cb(error);
        return;
    }
    loaded_ = true;
    // A hide() during the load has cleared wanted_; the ad then stays loaded but off screen until
    // the next show().
    if (wanted_) putUp();
    auto cb = onLoaded;
    if (cb) cb();
}

void BannerAd::putUp() {
    // A strip already up is kept, so repeated show() calls neither stack banners nor count another
    // showing.
    if (strip_) return;
    SceneObject* o = owner_.get();
    if (!o) return;
    World& world = o->world();
    AdSimulator::of(world).noteShown(placementId_);
    SceneObject& root = world.createObjectIn(world.keptScene(), "AdBanner");
    root.setActive(false);
    root.add<Canvas>().sortingOrder = kSortingOrder;
    SceneObject& strip = world.createObjectIn(world.keptScene(), "Strip", &root.transform());
    UiRect& rect = strip.add<UiRect>();
    rect.place(Vec2(0.5f, 0), Vec2(0), Vec2(kWidth, kHeight), Vec2(0.5f, 0));
    Image& img = strip.add<Image>();
    img.color = Vec4(0.95f, 0.95f, 0.9f, 1);
    SceneObject& label = world.createObjectIn(world.keptScene(), "Label", &strip.transform());
    label.add<UiRect>().stretch(8, 4, 8, 4);
    Text& t = label.add<Text>();
    t.text = "Ad  " + placementId_;
    t.fontSize = 20;
    t.color = Vec4(0.15f, 0.15f, 0.15f, 1);
    t.alignment = Text::Alignment::MiddleCenter;
    root.setActive(true);
    // strip_ refers to the canvas root, not to the "Strip" object below it, so hide() destroys
    // from the top of the tree.
    strip_.reset(&root);
}

void BannerAd::hide() {
    wanted_ = false;
    if (SceneObject* s = strip_.get()) s->world().destroy(*s);
    strip_.reset();
}

void BannerAd::dispose() {
    if (disposed_) return;
    hide();
    disposed_ = true;
    loadToken_.reset();
    self_.reset();
}

}  // namespace sb
