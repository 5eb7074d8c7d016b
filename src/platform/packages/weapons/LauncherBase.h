#pragma once

#include <vector>

#include "platform/core/Reflection.h"
#include "platform/packages/weapons/WeaponBase.h"

namespace sb {

class AudioClip;
class AudioSource;
class Sprite;

// Everything a launcher does besides firing: owner and audio source on first run, the reload
// once the ammunition is gone, lock-on with its on-screen markers, and the decaying spin of
// the torque object. A concrete launcher derives from it and adds its Shoot(); if it overrides
// onStart, onFrame, onDisable or onDestroy it calls LauncherBase's first.
//
// Lock-on looks for objects tagged with TargetTag within DistanceLock and the AimDirection
// cone, and takes the one the shots would meet first (see kSameLine).
// Lock-on markers: while ShowHUD and Seeker are on and a candidate is in the cone, a picture
// (TargetLockOnTexture while locking, TargetLockedTexture once locked) sits over it on the
// top-most canvas, as the main camera sees it, MarkerLift above the target's own position (a
// car's sits on the road). Without the texture for the state, none shows. A user with several
// launchers (the player's weapon list) clears `inHand` on those it does not hold, so the
// screen shows one marker, that of the weapon that would fire.
class LauncherBase : public WeaponBase {
  public:
    int Ammo = 10;
    int AmmoMax = 10;
    float ReloadTime = 1.0f;
    bool ShowHUD = true;  // draw the lock-on markers
    Asset<Sprite> TargetLockOnTexture;
    Asset<Sprite> TargetLockedTexture;
    float DistanceLock = 200.0f;
    float TimeToLock = 2.0f;
    float AimDirection = 0.8f;  // minimum cosine between the aim and the direction to a target
    bool Seeker = false;        // lock-on on
    float MarkerLift = 0.0f;    // metres above the target's position the marker sits
    bool inHand = true;         // the launcher its user holds: only then its marker shows
    Asset<AudioClip> SoundReloading;
    Asset<AudioClip> SoundReloaded;

    // Kept by the launcher itself.
    float timetolockcount = 0;  // when the current lock-on candidate was first seen
    Ref<SceneObject> target;    // the locked target (null until locked)
    Vec3 torqueTemp{0};         // spin still to give TorqueObject
    float reloadTimeTemp = 0;   // when the running reload began
    Ref<AudioSource> audio;     // the audio source of the launcher's own object
    bool Reloading = false;
    float ReloadingProcess = 0;  // 0..1 through the running reload

    void onStart() override;
    void onFrame() override;
    void onDisable() override;
    void onDestroy() override;

    // The object lock-on is aiming at right now, locked or not (null when none qualifies).
    Ref<SceneObject> candidate;
    // The marker picture over it (null until first shown).
    Ref<SceneObject> lockmarker;

    SceneObject* lockCandidate() const { return candidate.get(); }
    // How quickly the spin of TorqueObject dies away, per second (a fraction of what is left).
    static constexpr float kTorqueDecay = 5.0f;
    static constexpr float kMarkerSize = 48.0f;  // reference pixels
    // Targets the line of fire passes within this many metres of each other count as on the
    // same line: the nearer one is what the shots meet first.
    static constexpr float kSameLine = 2.0f;
    SceneObject* lockMarker() const { return lockmarker.get(); }

  private:
    void updateTorque(float dt);
    void updateLockOn(double now);
    void updateReload(double now);
    void playSound(const Asset<AudioClip>& clip);
    void findAudioSource();
    SceneObject* bestCandidate() const;
    // The candidates of one tag, kept between frames so the search allocates nothing.
    mutable std::vector<SceneObject*> tagged_;
    void updateMarker();
    void hideMarker();
};

}  // namespace sb
