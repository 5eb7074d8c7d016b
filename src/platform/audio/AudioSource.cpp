/*
 * Turns calls on a source into voices of the world's AudioMixer, and answers questions about them
 * by asking the mixer. Of its playback the source remembers just main_, the voice id of its own
 * clip; one-shots are found again through the owner id that the mixer keeps with each voice.
 * Playing adds the mixer to the world if needed, while stopping and asking merely look it up and
 * accept that there is none. Disabling and destroying both go through stop().
 */
#include "platform/audio/AudioSource.h"

#include <atomic>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {
namespace {
// Counting starts at 1 because the mixer uses owner 0 for sounds at a point. The atomic keeps ids
// distinct even if sources are constructed on several threads.
std::atomic<uint64_t> gNextSourceId{1};
}  // namespace

AudioSource::AudioSource() : id_(gNextSourceId.fetch_add(1)) {}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    AudioMixer& mixer = AudioMixer::of(world());
    // Stopping the old voice first makes a second play() restart the clip instead of layering it.
    // One-shots have voice ids of their own and carry on.
    mixer.stop(main_);
    main_ = 0;
    if (!clip) return;
    main_ = mixer.start(id_, clip.ptr, false, 1.0f, audioGroup());
    mixer.track(*this);
}

void AudioSource::stop() {
    // Stops by owner rather than by main_, so running one-shots end together with the clip.
    if (AudioMixer* mixer = world().system<AudioMixer>()) mixer->stopOwner(id_);
    main_ = 0;
}

void AudioSource::playOneShot(const Asset<AudioClip>& c, float volumeScale) {
    playOneShot(std::shared_ptr<const AudioClip>(c.ptr), volumeScale);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    // Only a scale of exactly 0 counts as held: at 0.1, slow motion, one-shots still start. play()
    // has no such test.
    if (pausesWithGame && world().timeScale() == 0) return;
    AudioMixer& mixer = AudioMixer::of(world());
    // No group is passed, so the mixer's default, Effects, applies whatever `group` says. An id of
    // 0 means that no voice was started.
    if (mixer.start(id_, std::move(c), true, volumeScale) != 0) mixer.track(*this);
}

bool AudioSource::isPlaying() const {
    const AudioMixer* mixer = world().system<AudioMixer>();
    // main_ keeps its id after the clip has run out by itself, so a non-zero value is not enough
    // and the mixer has to confirm it.
    return mixer && main_ != 0 && mixer->isPlaying(main_);
}

bool AudioSource::isPlayingOneShots() const {
    const AudioMixer* mixer = world().system<AudioMixer>();
    if (!mixer) return false;
    // The source keeps no ids of its one-shots, so this searches a fresh copy of the mixer's whole
    // voice list; the cost grows with every voice in the world.
    for (const auto& v : mixer->voices()) {
        if (v.owner == id_ && v.oneShot) return true;
    }
    return false;
}

double AudioSource::time() const {
    const AudioMixer* mixer = world().system<AudioMixer>();
    return mixer && main_ != 0 ? mixer->playTime(main_) : 0.0;
}

void AudioSource::playClipAtPoint(World& world, const Asset<AudioClip>& c, Vec3 position,
                                  float volume) {
    if (!c) return;
    AudioMixer::of(world).startAt(c.ptr, position, volume);
}

AudioGroup AudioSource::audioGroup() const {
    return AudioMixer::groupNamed(group).value_or(AudioGroup::Effects);
}

void AudioSource::onEnable() {
    // The flag is never reset, so a source logs this once however often it is switched on.
    if (!AudioMixer::groupNamed(group) && !warnedGroup_) {
        logf(
            "audio: {} has no sound group \"{}\" (effects, music or ambience); it plays as "
            "an effect",
            object().name(), group);
        warnedGroup_ = true;
    }
    if (playOnStart) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

SB_REFLECT(AudioSource, Behaviour) {
    r.field("clip", &AudioSource::clip).describe("The source's own sound, played by play");
    r.field("loop", &AudioSource::loop).describe("The clip plays over and over");
    r.field("volume", &AudioSource::volume).describe("Loudness, 0-1");
    r.field("pitch", &AudioSource::pitch).describe("Playback speed, 0.01-3");
    r.field("mute", &AudioSource::mute).describe("Silences the source");
    r.field("playOnStart", &AudioSource::playOnStart)
        .describe("Play the clip each time the source is switched on or shown");
    r.field("spatialBlend", &AudioSource::spatialBlend)
        .describe("0 flat, 1 placed in the world (fainter with distance)");
    r.field("minDistance", &AudioSource::minDistance)
        .describe("Metres within which a placed sound is at full loudness");
    r.field("maxDistance", &AudioSource::maxDistance)
        .describe("Metres beyond which a placed sound fades no further");
    r.field("group", &AudioSource::group)
        .describe("Which volume setting applies: Effects, Music or Ambience");
    r.field("pausesWithGame", &AudioSource::pausesWithGame)
        .describe("The source pauses while the game is held (time scale 0)");
    r.op("play", &AudioSource::play).describe("Plays the clip from its start");
    r.op("stop", &AudioSource::stop).describe("Stops the clip");
}

}  // namespace sb
