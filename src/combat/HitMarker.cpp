/*
 * Reads the projectile hits of each frame, makes the renderers of hit targets glow and puts one
 * marker on the HUD for the hit chosen to be shown. The marker lives in markLeft_ and point_, the
 * glows in flashes_, and both count down in unscaled time. A flash holds the emissions it
 * replaced, so endFlash must run before an entry is dropped.
 */
#include "combat/HitMarker.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/HitReports.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

using namespace sb;

SB_REFLECT(HitMarker, sb::Behaviour) {
    r.required("mark", &HitMarker::mark)
        .describe("The hit-marker picture, a child anchored at the centre");
    r.field("showTime", &HitMarker::showTime).describe("Seconds the marker stays after a hit");
    r.field("flashTime", &HitMarker::flashTime).describe("Seconds a hit target glows");
    r.field("flashEmission", &HitMarker::flashEmission)
        .describe("Glow added to the hit target while it flashes");
    r.field("hitColor", &HitMarker::hitColor).describe("Colour of the marker for a hit");
    r.field("killColor", &HitMarker::killColor)
        .describe("Colour of the marker for a hit that destroyed its target");
    r.field("killScale", &HitMarker::killScale)
        .describe("Size of the kill marker against the hit marker");
}

void HitMarker::onStart() {
    HitReports::of(world());
    if (SceneObject* m = mark.get()) m->setActive(false);
}

// The time is set and the mark activated before placeMark, because placeMark may hide the mark and
// zero the time again. Without a mark no state is touched.
void HitMarker::showAt(const Vec3& point, bool kill) {
    SceneObject* m = mark.get();
    if (!m) return;
    point_ = point;
    markLeft_ = showTime;
    if (auto* img = m->component<Image>()) img->color = kill ? killColor : hitColor;
    const float s = kill ? killScale : 1.0f;
    m->transform().setLocalScale(Vec3(s, s, 1));
    m->setActive(true);
    placeMark(point);
}

bool HitMarker::flashing(const SceneObject& object) const {
    return std::any_of(flashes_.begin(), flashes_.end(), [&](const Flash& f) {
        const MeshRenderer* r = f.renderer.get();
        return r && (&r->object() == &object || r->transform().isChildOf(object.transform()));
    });
}

void HitMarker::onFrame() {
    const float dt = world().time().unscaledDeltaTime;
    // Several hits in one frame (a salvo, a blast catching two cars): the last one shows, a
    // kill before a plain hit.
    const ProjectileHit* shown = nullptr;
    for (const ProjectileHit& hit : HitReports::of(world()).thisFrame()) {
        if (SceneObject* target = hit.target.get()) flash(*target);
        // Takes the first hit, then any kill, and a plain hit only while no kill is held: plain,
        // kill, plain ends on the kill, and of two kills the later one stays.
        if (!shown || hit.destroyed || !shown->destroyed) shown = &hit;
    }
    if (shown) {
        showAt(shown->point, shown->destroyed);
    } else if (markLeft_ > 0) {
        // Counts down only in frames without a hit: with showTime 0.3 and frames of 0.1 s, 0.2 is
        // left after the first of them.
        markLeft_ = std::max(0.0f, markLeft_ - dt);
        SceneObject* m = mark.get();
        if (m && markLeft_ <= 0)
            m->setActive(false);
        else
            placeMark(point_);  // the camera moves on; the marker stays on the spot
    }

    for (Flash& f : flashes_) {
        f.left -= dt;
        if (f.left <= 0) endFlash(f);
    }
    flashes_.erase(std::remove_if(flashes_.begin(), flashes_.end(),
                                  [](const Flash& f) { return !f.renderer; }),
                   flashes_.end());
}

void HitMarker::onDisable() {
    // Clearing the list alone would lose the stored emissions and leave the targets glowing.
    for (Flash& f : flashes_)
        endFlash(f);
    flashes_.clear();
    markLeft_ = 0;
    if (SceneObject* m = mark.get()) m->setActive(false);
}

void HitMarker::flash(SceneObject& target) {
    for (MeshRenderer* r : target.componentsBelow<MeshRenderer>()) {
        auto it = std::find_if(flashes_.begin(), flashes_.end(),
                               [r](const Flash& f) { return f.renderer.get() == r; });
        if (it != flashes_.end()) {
            it->left = flashTime;  // already glowing: it glows on, from its own colours
            continue;
        }
        Flash f{Ref<MeshRenderer>(r), {}, flashTime};
        // The emission is saved before the glow is added: 0.2 with a flash of 1.0 glows at 1.2 and
        // goes back to 0.2.
        for (Material& m : r->materials) {
            f.emissions.push_back(m.emission);
            m.emission += flashEmission;
        }
        flashes_.push_back(std::move(f));
    }
}

void HitMarker::endFlash(Flash& f) {
    if (MeshRenderer* r = f.renderer.get()) {
        // The material list may have changed length since the flash began, so only slots present
        // in both lists are restored.
        const size_t n = std::min(r->materials.size(), f.emissions.size());
        for (size_t i = 0; i < n; ++i)
            r->materials[i].emission = f.emissions[i];
    }
    f.renderer.reset();
}

void HitMarker::placeMark(const Vec3& point) {
    SceneObject* m = mark.get();
    Camera* cam = Camera::main(world());
    if (!m || !cam) return;
    UiSystem& ui = UiSystem::of(world());
    const Vec2 window = ui.layoutSize(world());
    const Vec3 screen = cam->worldToScreenPoint(point, window);
    auto local = ui.screenToLocal(world(), object(), Vec2(screen));
    auto centre = ui.screenToLocal(world(), object(), window * 0.5f);
    // Behind the camera there is nothing to point at.
    if (screen.z <= 0 || !local || !centre) {
        m->setActive(false);
        // Zeroing the time ends this showing, so the marker does not come back if the camera turns
        // towards the point again.
        markLeft_ = 0;
        return;
    }
    // The difference is the offset from the centre, where the mark is anchored: 700 against a
    // centre of 400 gives 300.
    m->transform().setLocalPosition(Vec3(*local - *centre, 0));
}
