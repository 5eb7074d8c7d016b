#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace sb {

class AudioClip;
class World;
enum class AudioGroup;

// Plays sounds from its object. The source's own clip plays with play() (from the start,
// looping if `loop` is set) and stops with stop(); one-shots play beside it, each to its end,
// without cutting the clip or each other off. Changing `loop`, `volume` or `pitch` while a
// sound plays takes effect at the end of the frame; putting another clip into `clip` stops
// the one playing. Switching the source off, or hiding or destroying its object, silences it.
//
// `group` says which of the player's volumes the source's own clip follows: "effects" (the
// default), "music" or "ambience"; its one-shots are always effects. A source that
// `pausesWithGame` belongs to the game's world (weapons, footsteps, the robot): while the game
// is held (time scale 0) it starts no one-shots, so a pause starts no new effects while the
// music and the dialogs' clicks go on. (Sounds at a point come from hits, which need physics
// steps, and no step runs while the game is held.)
//
// With spatialBlend above 0 the sound fades with the distance from the listener (full within
// minDistance, minDistance / distance beyond it, no quieter than at maxDistance) and pans to
// the side it comes from.
class AudioSource : public Behaviour {
  public:
    Asset<AudioClip> clip;
    bool loop = false;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed, 0.01..3
    bool mute = false;
    bool playOnStart = false;  // play each time the source is switched on or shown
    float spatialBlend = 0;    // 0 flat, 1 fully placed in the world
    float minDistance = 1;
    float maxDistance = 500;
    std::string group = "effects";
    bool pausesWithGame = false;

    AudioSource();

    void play();
    void stop();
    void playOneShot(const Asset<AudioClip>& clip, float volumeScale = 1.0f);
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Whether the source's own clip is playing (one-shots do not count).
    bool isPlaying() const;
    bool isPlayingOneShots() const;
    double time() const;  // seconds into the clip, 0 when it is not playing

    // A sound at a world position, on its own (not tied to any source), played to its end.
    static void playClipAtPoint(World& world, const Asset<AudioClip>& clip, Vec3 position,
                                float volume = 1.0f);

    // The group named by `group`; effects for a name that is none of the three.
    AudioGroup audioGroup() const;

    uint64_t sourceId() const { return id_; }
    uint64_t mainVoice() const { return main_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    uint64_t id_;
    uint64_t main_ = 0;
    bool warnedGroup_ = false;
};

}  // namespace sb
