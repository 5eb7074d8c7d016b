/*
 * Moves a full-screen ad through its states: load() leads to Loading, the simulator's timed answer
 * to Loaded or Failed, show() to Showing and the player's closing to Closed, from where load() may
 * start again. show() accepts only Loaded, so one load allows one showing. Timers and overlay
 * hooks reach the ad through a weak reference to core_, which dispose() drops.
 */
#include "platform/packages/ads/FullScreenAd.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/packages/ads/AdOverlay.h"
#include "platform/packages/ads/AdSimulator.h"

namespace sb {

FullScreenAd::FullScreenAd(std::string placementId, bool rewarded)
    : placementId_(std::move(placementId)), rewarded_(rewarded) {
    if (placementId_.empty()) throw std::invalid_argument("an ad needs a placement ID");
    core_ = std::make_shared<Core>(Core{this});
}

FullScreenAd::~FullScreenAd() {
    dispose();
}

void FullScreenAd::registerForImpressions(SceneObject& owner) {
    owner_.reset(&owner);
    // Kept apart from owner_, which is empty both before registration and after the owner's
    // destruction: load() throws in the first case and quietly returns in the second.
    registered_ = true;
}

AdSimulator* FullScreenAd::simulator() const {
    SceneObject* o = owner_.get();
    return o ? &AdSimulator::of(o->world()) : nullptr;
}

void FullScreenAd::load() {
    if (state_ == State::Disposed) return;
    if (!registered_) throw std::logic_error("the ad is not registered with its owner");
    AdSimulator* sim = simulator();
    if (!sim) return;  // the owner is gone: nobody would hear the answer
    if (SceneObject* o = overlay_.get()) o->world().destroy(*o);
    state_ = State::Loading;
    // Assigning a new token releases that of an earlier load. Nothing else here tells two loads
    // apart, as both callbacks reach the same core.
    loadToken_ = std::make_shared<char>(0);
    sim->noteLoadStarted(placementId_);
    const AdPlacementSetup& setup = sim->setupFor(placementId_);
    std::weak_ptr<Core> core = core_;
    sim->after(setup.loadSeconds, loadToken_, [core, fills = setup.fills, error = setup.error] {
        if (auto c = core.lock()) c->owner->answerLoad(fills, error);
    });
}

void FullScreenAd::answerLoad(bool fills, const std::string& error) {
    // Token and state are settled before the callback runs, because it may call show() or load(),
    // or destroy the ad.
    loadToken_.reset();
    if (fills) {
        state_ = State::Loaded;
        fire(onLoaded);
    } else {
        state_ = State::Failed;
        fire<const std::string&>(onError, error);
    }
}

bool FullScreenAd::show() {
    if (state_ != State::Loaded) return false;
    AdSimulator* sim = simulator();
    if (!sim) return false;
    // Set before the overlay opens, since closedByPlayer() and clickedByPlayer() ignore calls in
    // any other state.
    state_ = State::Showing;
    sim->noteShown(placementId_);
    const AdPlacementSetup& setup = sim->setupFor(placementId_);
    std::weak_ptr<Core> core = core_;
    AdOverlay::Hooks hooks;
    hooks.closed = [core] {
        if (auto c = core.lock()) c->owner->closedByPlayer();
    };
    hooks.clicked = [core] {
        if (auto c = core.lock()) c->owner->clickedByPlayer();
    };
    if (rewarded_) {
        hooks.earned = [core, report = setup.reward] {
            if (auto c = core.lock()) c->owner->earned(report);
        };
    }
    AdOverlay& overlay = AdOverlay::open(sim->world(), placementId_, rewarded_,
                                         rewarded_ ? setup.videoSeconds : 0.0f, std::move(hooks));
    overlay_.reset(&overlay.object());
    // The network counts the impression once the ad is up, on the next frame.
    sim->after(0.0f, core_, [core] {
        if (auto c = core.lock()) fire(c->owner->onImpression);
    });
    return true;
}

void FullScreenAd::closedByPlayer() {
    if (state_ != State::Showing) return;
    state_ = State::Closed;
    // Emptied before the callback, so a load() made inside onClosed finds no overlay to destroy.
    overlay_.reset();
    fire(onClosed);
}

void FullScreenAd::clickedByPlayer() {
    if (state_ == State::Showing) fire(onClicked);
}

void FullScreenAd::dispose() {
    if (state_ == State::Disposed) return;
    // Set first, so a close or click that arrives while the overlay is being destroyed fails the
    // state checks.
    state_ = State::Disposed;
    loadToken_.reset();
    if (SceneObject* o = overlay_.get()) o->world().destroy(*o);
    overlay_.reset();
    // Pending impressions and overlay buttons hold the core weakly: they fall silent now.
    core_.reset();
}

}  // namespace sb
