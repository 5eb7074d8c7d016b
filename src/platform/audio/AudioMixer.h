#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace sb {

class AudioClip;
class AudioDevice;
class AudioListener;
class AudioSource;

// What a sound is, for the player's volume settings: a source's own clip plays in the
// source's group; one-shots and sounds at a point are effects.
enum class AudioGroup { Effects, Music, Ambience };
inline constexpr int kAudioGroups = 3;

// Plays the world's sounds: a voice per playing clip (a source's clip, each one-shot, each
// sound played at a point), mixed into the SDL audio device when one is open.
//
// Without a device (headless runs, machines without sound) nothing is mixed: voices only
// move through their clips with the frame time, so that "is it playing" answers the same as
// with sound, at the cost of a few additions per voice and frame.
//
// Voices start at the end of the frame that asks for them (step 7), with the source's
// settings as they stand then; each frame end after that passes the sources' loop, volume and
// pitch, and their position relative to the listener, on to their voices. Sound is not paused
// by the time scale.
//
// What reaches the device is each voice times its group's volume, all of it times the master
// volume, and nothing while silenced (the window is not in front); every change of these
// glides over one buffer, so it does not click.
class AudioMixer : public WorldSystem {
  public:
    static constexpr int kMaxVoices = 32;
    static constexpr int kDefaultRate = 48000;
    // Sounds at a point are the loud ones (hits, explosions): at full volume within this many
    // metres, so that one down the street is still heard from the follow camera.
    static constexpr float kPointNearDistance = 12.0f;
    using VoiceId = uint64_t;  // 0 is never a voice

    AudioMixer();
    ~AudioMixer() override;

    // The world's instance, added on first use.
    static AudioMixer& of(World& world);

    // Opens the default output device (windowed runs). False, with one log line, when there is
    // none; the mixer then stays silent.
    bool openDevice();
    void closeDevice();
    bool deviceOpen() const;
    int outputRate() const { return rate_; }
    // Voices then move only when mix() is called (tests, rendering sound offline).
    void useManualMixing(int outputRate = kDefaultRate);
    // Mixes the next `frames` stereo frames into `out` (interleaved, overwritten). The device
    // calls this from its own thread.
    void mix(float* out, int frames);
    void setMasterVolume(float volume);  // 0..1
    float masterVolume() const;
    void setGroupVolume(AudioGroup group, float volume);  // 0..1
    float groupVolume(AudioGroup group) const;
    void setSilenced(bool silenced);
    bool silenced() const;
    // "effects", "music" or "ambience"; null for anything else.
    static std::optional<AudioGroup> groupNamed(std::string_view name);

    // --- Voices (AudioSource's side) ---
    // A voice of `owner`'s (a source id, or 0 for sounds at a point).
    VoiceId start(uint64_t owner, std::shared_ptr<const AudioClip> clip, bool oneShot,
                  float volumeScale = 1.0f, AudioGroup group = AudioGroup::Effects);
    VoiceId startAt(std::shared_ptr<const AudioClip> clip, Vec3 position, float volume);
    void stop(VoiceId id);
    void stopOwner(uint64_t owner);
    bool isPlaying(VoiceId id) const;
    double playTime(VoiceId id) const;  // seconds into its clip, 0 if not playing
    void track(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);

    struct VoiceInfo {
        VoiceId id;
        uint64_t owner;
        bool oneShot, loop, started;
        double time;
        float left, right;  // gains, with the group's volume
        AudioGroup group;
    };
    std::vector<VoiceInfo> voices() const;
    int voiceCount() const;

    void onFrameEnd(World& world) override;

  private:
    struct Voice;
    void sync(World& world);
    bool makeRoom();  // under the lock
    void mixLocked(float* out, int frames);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::unique_ptr<AudioDevice> device_;
    VoiceId next_ = 1;
    int rate_ = kDefaultRate;
    float master_ = 1.0f;
    float groups_[kAudioGroups] = {1.0f, 1.0f, 1.0f};
    bool silenced_ = false;
    float outGain_ = 1.0f;  // master and silence as the last buffer ended
    bool manual_ = false;
    bool warnedFull_ = false;
};

}  // namespace sb
