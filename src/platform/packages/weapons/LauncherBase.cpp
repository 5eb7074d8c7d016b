/*
 * Runs what a launcher does per frame: spin, lock-on, reload and the lock marker. The marker comes
 * after lock-on because it shows the candidate and target settled there in the same frame. Lock-on
 * takes its candidate from bestCandidate and restarts its timer when that result changes. The
 * steps pass state through members; nothing here spends Ammo or adds to torqueTemp, so reload and
 * spin respond to changes made by other code.
 */
#include "platform/packages/weapons/LauncherBase.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace sb {

void LauncherBase::onStart() {
    // An Owner assigned beforehand is kept. Otherwise the root of the launcher's own hierarchy is
    // used, which bestCandidate then leaves out of its search.
    if (!Owner) Owner.reset(&transform().root().object());
    findAudioSource();
}

void LauncherBase::onFrame() {
    const Time& t = world().time();
    updateTorque(t.deltaTime);
    updateLockOn(t.time);
    updateReload(t.time);
    updateMarker();
}

// The marker hangs under a canvas, not under the launcher, so it has to be hidden separately.
void LauncherBase::onDisable() {
    hideMarker();
}

void LauncherBase::onDestroy() {
    if (SceneObject* m = lockmarker.get()) world().destroy(*m);
}

void LauncherBase::hideMarker() {
    if (SceneObject* m = lockmarker.get(); m && m->activeSelf()) m->setActive(false);
}

void LauncherBase::updateMarker() {
    SceneObject* c = candidate.get();
    const Asset<Sprite>& tex = target ? TargetLockedTexture : TargetLockOnTexture;
    Camera* cam = Camera::main(world());
    // Leaving early goes through hideMarker, since a plain return would keep the last picture on
    // screen.
    if (!ShowHUD || !Seeker || !inHand || !c || !tex || !cam) return hideMarker();
    UiSystem& ui = UiSystem::of(world());
    std::vector<Canvas*> canvases = ui.rootCanvases();
    if (canvases.empty()) return hideMarker();
    // Under the HUD: the lowest canvas, in front of its children, so buttons, dialogs, ads and
    // notices all draw over the marker (it belongs to the world behind them).
    SceneObject& top = canvases.front()->object();
    const Vec3 over = c->transform().position() + Vec3(0.0f, MarkerLift, 0.0f);
    Vec3 screen = cam->worldToScreenPoint(over, ui.layoutSize(world()));
    if (screen.z <= 0) return hideMarker();  // behind the camera
    // The marker is anchored at the canvas's centre: place it by its offset from there.
    Vec2 window = ui.layoutSize(world());
    // Both points go through the same conversion, so their difference is an offset in the canvas's
    // own space: a target at (130, 40) with the centre at (100, 50) puts the marker at (30, -10).
    auto local = ui.screenToLocal(world(), top, Vec2(screen));
    auto centre = ui.screenToLocal(world(), top, window * 0.5f);
    if (!local || !centre) return hideMarker();

    SceneObject* m = lockmarker.get();
    // The front canvas can differ from the one the marker was created under, so the marker moves
    // along and goes behind its new siblings.
    if (m && m->transform().parent() != &top.transform()) {
        m->transform().setParent(&top.transform());
        m->transform().setAsFirstSibling();
    }
    if (!m) {
        m = &world().createObject("lockmarker", &top.transform());
        m->transform().setAsFirstSibling();
        m->add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(kMarkerSize));
        // The marker is a picture only and must not catch pointer input meant for the interface.
        m->add<Image>().raycastTarget = false;
        lockmarker.reset(m);
    }
    if (!m->activeSelf()) m->setActive(true);
    m->transform().setLocalPosition(Vec3(*local - *centre, 0));
    if (auto* img = m->component<Image>()) img->sprite = tex;
}

void LauncherBase::updateTorque(float dt) {
    SceneObject* spun = TorqueObject.get();
    if (!spun || torqueTemp == Vec3(0)) return;
    spun->transform().rotate(torqueTemp * dt, Space::Self);
    // Exponential decay leaves the same spin after the same time at different frame rates: over
    // 0.02 s the factor is exp(-0.1), so 100 becomes about 90.5, in one step or two.
    torqueTemp *= std::exp(-kTorqueDecay * dt);
    // Decay alone approaches zero slowly; snapping the small remainder lets the early return above
    // take over.
    if (math::length(torqueTemp) < 1e-3f) torqueTemp = Vec3(0);
}

SceneObject* LauncherBase::bestCandidate() const {
    const Vec3 from = transform().position();
    const Vec3 aim = transform().forward();
    SceneObject* best = nullptr;
    float bestMiss = 0, bestDist = 0;
    // Most candidates are behind the aim or out of reach: these two tests turn them away
    // before the square root, and only ever turn away what the exact tests below would (the
    // squared reach is padded well past the root's rounding).
    const float reach2 = DistanceLock * DistanceLock * (1.0f + 0x1p-20f);
    // With a cosine limit of zero or less, objects behind the aim can still qualify, so the quick
    // rejection by sign applies to positive limits alone.
    const bool coneInFront = AimDirection > 0;
    const SceneObject* owner = Owner.get();
    for (const std::string& tag : TargetTag) {
        world().findAllWithTag(tag, tagged_);
        for (SceneObject* o : tagged_) {
            if (o == owner || o == &object()) continue;
            const Vec3 to = o->transform().position() - from;
            const float along = glm::dot(aim, to);
            if (coneInFront && along < 0) continue;
            const float dist2 = glm::dot(to, to);
            if (dist2 > reach2) continue;
            const float dist = std::sqrt(dist2);  // the length, as math::length works it out
            // A distance of zero has no direction and would divide by zero in the cone test.
            if (dist > DistanceLock || dist <= 0) continue;
            // At a limit of 0.8, a target 12 ahead and 5 aside (distance 13, cosine 0.92) passes;
            // one 5 ahead and 12 aside (0.38) does not.
            if (along / dist < AimDirection) continue;
            // The one the shots would meet first: the line of fire passes closest to it, and
            // of two it passes about as close to (within a car's width), the nearer.
            const float miss = math::length(to - aim * along);
            // Say the best so far misses by 5 at distance 100. One missing by 6.5 at distance 60
            // is not closer by more than 2, but counts as close and is nearer, so it wins.
            const bool closer = miss < bestMiss - kSameLine;
            const bool asClose = miss <= bestMiss + kSameLine;
            if (!best || closer || (asClose && dist < bestDist)) {
                best = o;
                bestMiss = miss;
                bestDist = dist;
            }
        }
    }
    return best;
}

void LauncherBase::updateLockOn(double now) {
    if (!Seeker) {
        candidate.reset();
        target.reset();
        return;
    }
    SceneObject* c = bestCandidate();
    if (c != candidate.get()) {
        // A new candidate (or none): the lock starts over.
        candidate.reset(c);
        target.reset();
        timetolockcount = static_cast<float>(now);
        return;
    }
    // A candidate first seen at 10 s with TimeToLock 2 is locked on the first frame from 12 s on.
    // Even a TimeToLock of 0 locks one frame after the candidate appears, because a change returns
    // above.
    if (c && !target && now - timetolockcount >= TimeToLock) target.reset(c);
}

void LauncherBase::updateReload(double now) {
    // A reload that starts here carries on below in the same call, so a ReloadTime of 0 refills at
    // once and plays both sounds.
    if (!Reloading) {
        if (Ammo > 0) return;
        Reloading = true;
        ReloadingProcess = 0;
        reloadTimeTemp = static_cast<float>(now);
        playSound(SoundReloading);
    }
    // The time is narrowed to float like the stored start, so both round alike and the starting
    // frame gives exactly 0.
    float elapsed = static_cast<float>(now) - reloadTimeTemp;
    // One second into a 4 second reload gives 0.25; the test keeps a zero ReloadTime out of the
    // division.
    ReloadingProcess = ReloadTime > 0 ? math::clamp01(elapsed / ReloadTime) : 1.0f;
    if (elapsed < ReloadTime) return;
    Ammo = AmmoMax;
    Reloading = false;
    ReloadingProcess = 1.0f;
    playSound(SoundReloaded);
}

// Running state such as candidate and reloadTimeTemp is registered beside the settings; the search
// buffer tagged_ is not.
SB_REFLECT(LauncherBase, WeaponBase) {
    r.field("Ammo", &LauncherBase::Ammo).describe("Shots left before a reload");
    r.field("AmmoMax", &LauncherBase::AmmoMax).describe("Shots after a reload");
    r.field("ReloadTime", &LauncherBase::ReloadTime).describe("Seconds a reload takes");
    r.field("ShowHUD", &LauncherBase::ShowHUD).describe("Draw the lock-on markers");
    r.field("TargetLockOnTexture", &LauncherBase::TargetLockOnTexture)
        .describe("Marker over a target while it is being locked on");
    r.field("TargetLockedTexture", &LauncherBase::TargetLockedTexture)
        .describe("Marker over a target once locked");
    r.field("DistanceLock", &LauncherBase::DistanceLock)
        .describe("How far lock-on looks for targets, in metres");
    r.field("TimeToLock", &LauncherBase::TimeToLock)
        .describe("Seconds a target must stay in the cone before it is locked");
    r.field("AimDirection", &LauncherBase::AimDirection)
        .describe(
            "Smallest cosine between the aim and the direction to a target that lock-on accepts");
    r.field("Seeker", &LauncherBase::Seeker).describe("Lock-on is on");
    r.field("MarkerLift", &LauncherBase::MarkerLift)
        .describe("Metres above the target's position the marker sits (a car's sits on the road)");
    r.field("inHand", &LauncherBase::inHand)
        .describe("The launcher its user holds: only then its marker shows");
    r.field("SoundReloading", &LauncherBase::SoundReloading).describe("Sound of a reload starting");
    r.field("SoundReloaded", &LauncherBase::SoundReloaded).describe("Sound of a reload done");
    r.field("timetolockcount", &LauncherBase::timetolockcount)
        .describe("When the current lock-on candidate was first seen; kept by the launcher");
    r.field("target", &LauncherBase::target)
        .describe("The locked target (null until locked); handed to the projectiles");
    r.field("torqueTemp", &LauncherBase::torqueTemp)
        .describe("Spin still to give TorqueObject; kept by the launcher");
    r.field("reloadTimeTemp", &LauncherBase::reloadTimeTemp)
        .describe("When the running reload began; kept by the launcher");
    r.field("audio", &LauncherBase::audio)
        .describe("The audio source of the launcher's own object");
    r.field("Reloading", &LauncherBase::Reloading).describe("A reload is running");
    r.field("ReloadingProcess", &LauncherBase::ReloadingProcess)
        .describe("How far the running reload is, 0-1");
    r.field("candidate", &LauncherBase::candidate)
        .describe("The object lock-on aims at right now, locked or not (null when none qualifies)");
    r.field("lockmarker", &LauncherBase::lockmarker)
        .describe("The marker picture over the candidate (null until first shown)");
}

void LauncherBase::findAudioSource() {
    // May stay null when the object has no audio source; playSound then does nothing.
    audio.reset(component<AudioSource>());
}

void LauncherBase::playSound(const Asset<AudioClip>& clip) {
    // One-shots, so a reload sound never cuts off a shot still ringing on the same source.
    if (AudioSource* src = audio.get(); src && clip) src->playOneShot(clip);
}

}  // namespace sb
