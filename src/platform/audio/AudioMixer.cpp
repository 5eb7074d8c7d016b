/*
 * Mixes playing sounds into interleaved stereo and keeps them in step with the scene. start and
 * startAt add a voice, which stays still until onFrameEnd calls sync; that copies the source's
 * settings, sets target gains and marks the voice started. From then on mix moves it, called by
 * the device thread or by hand, and with neither onFrameEnd moves it by elapsed time. The mutex
 * guards the voices, rate and volumes shared with mix. The source and listener lists are changed
 * without it, so their callers must stay on one thread.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace sb {

// sync writes the target gains and the mix writes the reached ones. Both begin at zero, so a new
// voice fades in over its first buffer. An owner of 0 means a sound at a point, with no source to
// follow.
struct AudioMixer::Voice {
    VoiceId id = 0;
    uint64_t owner = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip frames
    bool oneShot = false;
    bool loop = false;
    bool started = false;  // set at the first frame end; only started voices move
    bool done = false;
    float scale = 1;  // a one-shot's share of its source's volume
    AudioGroup group = AudioGroup::Effects;
    float volume = 1;
    float pitch = 1;
    bool placed = false;  // has a world position
    Vec3 at{0};
    float spatialBlend = 0, minDistance = 1, maxDistance = 500;
    float left = 0, right = 0;        // target gains
    float curLeft = 0, curRight = 0;  // gains reached by the mix
};

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer() {
    // The device thread calls mix on this object, so it has to be stopped before the members go.
    closeDevice();
}

AudioMixer& AudioMixer::of(World& world) {
    if (AudioMixer* m = world.system<AudioMixer>()) return *m;
    return world.addSystem<AudioMixer>();
}

// --- Device ---------------------------------------------------------------------------------

bool AudioMixer::openDevice() {
    if (device_) return true;
    std::string error;
    // open starts playback before it returns, so mix may already be running on the device thread;
    // the rate must therefore be changed under the lock.
    auto d = AudioDevice::open(
        kDefaultRate, [this](float* out, int frames) { mix(out, frames); }, error);
    if (!d) {
        logf("audio: no output device, playing silently ({})", error);
        return false;
    }
    std::lock_guard lock(mutex_);
    // The device may settle on another rate than the one asked for, and mixLocked derives its step
    // through each clip from the real one.
    rate_ = d->rate() > 0 ? d->rate() : kDefaultRate;
    device_ = std::move(d);
    manual_ = false;
    return true;
}

void AudioMixer::closeDevice() {
    std::unique_ptr<AudioDevice> d;
    {
        std::lock_guard lock(mutex_);
        d = std::move(device_);
    }
    d.reset();  // outside the lock: closing waits for the device thread's last mix
}

bool AudioMixer::deviceOpen() const {
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

void AudioMixer::useManualMixing(int outputRate) {
    std::lock_guard lock(mutex_);
    manual_ = true;
    rate_ = std::clamp(outputRate, AudioClip::kMinRate, AudioClip::kMaxRate);
}

void AudioMixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::isfinite(volume) ? math::clamp01(volume) : 0.0f;
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::setGroupVolume(AudioGroup group, float volume) {
    const int g = static_cast<int>(group);
    // An enum can hold a value cast from any int, and this one becomes an array index.
    if (g < 0 || g >= kAudioGroups) return;
    std::lock_guard lock(mutex_);
    groups_[g] = std::isfinite(volume) ? math::clamp01(volume) : 0.0f;
}

float AudioMixer::groupVolume(AudioGroup group) const {
    const int g = static_cast<int>(group);
    if (g < 0 || g >= kAudioGroups) return 0.0f;
    std::lock_guard lock(mutex_);
    return groups_[g];
}

void AudioMixer::setSilenced(bool silenced) {
    std::lock_guard lock(mutex_);
    // Affects only the output gain. Voices keep moving while silenced, so a sound resumes further
    // on rather than where it was cut.
    silenced_ = silenced;
}

bool AudioMixer::silenced() const {
    std::lock_guard lock(mutex_);
    return silenced_;
}

std::optional<AudioGroup> AudioMixer::groupNamed(std::string_view name) {
    if (name == "effects") return AudioGroup::Effects;
    if (name == "music") return AudioGroup::Music;
    if (name == "ambience") return AudioGroup::Ambience;
    return std::nullopt;
}

// --- Voices ---------------------------------------------------------------------------------

bool AudioMixer::makeRoom() {
    // Call with mutex_ held. New voices go to the back of the list, so the scan from the front
    // meets the oldest first. Voices marked done still count until the next frame end removes
    // them.
    if (static_cast<int>(voices_.size()) < kMaxVoices) return true;
    // The oldest one-shot (or sound at a point) gives way; a source's own clip never does.
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if ((*it)->oneShot || (*it)->owner == 0) {
            voices_.erase(it);
            return true;
        }
    }
    if (!warnedFull_) {
        log("audio: too many sounds at once; a sound was not played");
        warnedFull_ = true;
    }
    return false;
}

AudioMixer::VoiceId AudioMixer::start(uint64_t owner, std::shared_ptr<const AudioClip> clip,
                                      bool oneShot, float volumeScale, AudioGroup group) {
    // 0 stands for no voice: it is returned for a missing clip or a full mixer, and stop and
    // isPlaying do nothing with it.
    if (!clip) return 0;
    std::lock_guard lock(mutex_);
    if (!makeRoom()) return 0;
    auto v = std::make_unique<Voice>();
    v->id = next_++;
    v->owner = owner;
    v->clip = std::move(clip);
    v->oneShot = oneShot;
    // One-shots always play in the effects group, whatever group was passed; sync leaves their
    // group alone too.
    v->group = oneShot ? AudioGroup::Effects : group;
    // Has no upper limit: a scale of 2 on a source at volume 0.5 gives 1.0.
    v->scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    const VoiceId id = v->id;
    voices_.push_back(std::move(v));
    return id;
}

AudioMixer::VoiceId AudioMixer::startAt(std::shared_ptr<const AudioClip> clip, Vec3 position,
                                        float volume) {
    if (!clip) return 0;
    std::lock_guard lock(mutex_);
    if (!makeRoom()) return 0;
    auto v = std::make_unique<Voice>();
    v->id = next_++;
    v->clip = std::move(clip);
    // The owner stays 0, so sync looks for no source and the volume, position and distances set
    // here hold until the sound ends. Being a one-shot, it may also be dropped by makeRoom.
    v->oneShot = true;
    v->volume = std::isfinite(volume) ? math::clamp01(volume) : 0.0f;
    v->placed = true;
    v->at = position;
    v->spatialBlend = 1;
    v->minDistance = kPointNearDistance;
    const VoiceId id = v->id;
    voices_.push_back(std::move(v));
    return id;
}

void AudioMixer::stop(VoiceId id) {
    if (id == 0) return;
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        // Only marks the voice; the next frame end erases it. Until then the mix, isPlaying and
        // voices() pass over it.
        if (v->id == id) v->done = true;
    }
}

void AudioMixer::stopOwner(uint64_t owner) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        // Takes in the owner's one-shots as well as its main voice.
        if (v->owner == owner) v->done = true;
    }
}

bool AudioMixer::isPlaying(VoiceId id) const {
    if (id == 0) return false;
    std::lock_guard lock(mutex_);
    for (const auto& v : voices_) {
        if (v->id == id) return !v->done;
    }
    return false;
}

double AudioMixer::playTime(VoiceId id) const {
    std::lock_guard lock(mutex_);
    for (const auto& v : voices_) {
        // The position counts clip frames, so 22050 frames at 44100 Hz are 0.5 seconds, whatever
        // the pitch.
        if (v->id == id && !v->done) return v->position / v->clip->sampleRate();
    }
    return 0.0;
}

void AudioMixer::track(AudioSource& source) {
    for (const auto& s : sources_) {
        if (s.get() == &source) return;
    }
    // In the order of their ids, so that each frame's sync finds a voice's source by a search
    // of the list rather than in a table built anew. Those gone go first: the search needs
    // every entry's id.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    // Finds the first entry whose id is not below the new one; inserting there keeps the order
    // that sync's binary search depends on.
    auto at = std::lower_bound(
        sources_.begin(), sources_.end(), source.sourceId(),
        [](const Ref<AudioSource>& e, uint64_t id) { return e.get()->sourceId() < id; });
    sources_.insert(at, Ref<AudioSource>(&source));
}

void AudioMixer::addListener(AudioListener& listener) {
    // Prevents a double entry. It also moves a listener that is added again to the back, which
    // matters because sync takes the first active one.
    removeListener(listener);
    listeners_.push_back(Ref<AudioListener>(&listener));
}

void AudioMixer::removeListener(AudioListener& listener) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(),
                       [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; }),
        listeners_.end());
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    for (const auto& v : voices_) {
        if (v->done) continue;
        out.push_back({v->id, v->owner, v->oneShot, v->loop, v->started,
                       v->position / v->clip->sampleRate(), v->left, v->right, v->group});
    }
    return out;
}

int AudioMixer::voiceCount() const {
    return static_cast<int>(voices().size());
}

// --- Frame end ------------------------------------------------------------------------------

void AudioMixer::onFrameEnd(World& world) {
    {
        // Moving voices comes before sync, so one that sync starts now is not charged for the
        // frame that has just passed.
        std::lock_guard lock(mutex_);
        if (!device_ && !manual_) {
            // Silent: move through the clips with the frame's real duration.
            const double dt = world.time().unscaledDeltaTime;
            for (auto& v : voices_) {
                if (!v->started || v->done) continue;
                const double frames = static_cast<double>(v->clip->frames());
                // With dt 0.5, a rate of 44100 and pitch 2, the position moves on by 44100 frames.
                v->position += dt * v->clip->sampleRate() * v->pitch;
                if (v->position >= frames) {
                    // An empty clip ends even when looping, since fmod by zero would give NaN.
                    if (v->loop && frames > 0) {
                        v->position = std::fmod(v->position, frames);
                    } else {
                        v->done = true;
                    }
                }
            }
        }
        // Voices finished by the mix, by stop or by the silent clock are all removed here, before
        // sync sees the list.
        voices_.erase(
            std::remove_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->done; }),
            voices_.end());
    }
    sync(world);
}

// Hands the sources' settings to their voices and starts the new ones.
void AudioMixer::sync(World& world) {
    {
        std::lock_guard lock(mutex_);
        if (voices_.empty()) {
            // A source therefore has to be tracked again for a later voice; without an entry in
            // the list, its voice would be marked done below.
            sources_.clear();  // nothing plays: nothing to follow (and nothing to allocate)
            return;
        }
    }
    // Those gone are dropped; the others stay in the order of their ids (unique), kept so by
    // track().
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });

    std::lock_guard lock(mutex_);
    // Without an output no gains are needed, so the search for a listener is skipped and voices
    // are only kept up to date and started.
    const bool audible = device_ != nullptr || manual_;
    const Transform* ears = nullptr;
    if (audible) {
        for (const auto& l : listeners_) {
            if (l && l->isActiveAndEnabled()) {
                ears = &l->transform();
                break;
            }
        }
        if (!ears) {
            if (SceneObject* cam = world.findWithTag("MainCamera")) ears = &cam->transform();
        }
    }
    for (auto& v : voices_) {
        if (v->owner != 0) {
            auto it = std::lower_bound(
                sources_.begin(), sources_.end(), v->owner,
                [](const Ref<AudioSource>& e, uint64_t id) { return e.get()->sourceId() < id; });
            AudioSource* s =
                it != sources_.end() && (*it)->sourceId() == v->owner ? it->get() : nullptr;
            // A main voice lives only while its source still names it and holds the same clip, so
            // playing anew or swapping the clip ends the old one. One-shots need only an enabled
            // source.
            if (!s || !s->isActiveAndEnabled() ||
                (!v->oneShot && (s->mainVoice() != v->id || s->clip.get() != v->clip.get()))) {
                v->done = true;  // source gone or silenced, or its clip replaced
                continue;
            }
            v->loop = !v->oneShot && s->loop;
            if (!v->oneShot) v->group = s->audioGroup();
            v->volume = s->mute ? 0.0f : math::clamp01(std::isfinite(s->volume) ? s->volume : 0);
            v->volume *= v->scale;
            // The lower bound keeps the step positive: mixLocked uses the position as an index and
            // has no check for it running below zero.
            v->pitch = std::isfinite(s->pitch) ? std::clamp(s->pitch, 0.01f, 3.0f) : 1.0f;
            v->spatialBlend = math::clamp01(std::isfinite(s->spatialBlend) ? s->spatialBlend : 0);
            v->minDistance = s->minDistance;
            v->maxDistance = s->maxDistance;
            v->placed = true;
            v->at = s->transform().position();
        }
        // Set after the settings are copied, so a voice is never mixed with its defaults.
        v->started = true;
        if (!audible) continue;

        // The master volume is left out here because mixLocked applies it to the finished sum.
        float gain = v->volume * groups_[static_cast<int>(v->group)], pan = 0;
        if (ears && v->placed && v->spatialBlend > 0) {
            const Vec3 d = v->at - ears->position();
            const float dist = math::length(d);
            // The floor of 0.01 keeps `lo` above zero, and `hi` is never below `lo`, as std::clamp
            // requires.
            const float lo = std::isfinite(v->minDistance) ? std::max(v->minDistance, 0.01f) : 1;
            const float hi = std::isfinite(v->maxDistance) ? std::max(v->maxDistance, lo) : lo;
            // Full volume up to `lo`, then falling with distance: with lo 1 and hi 500, a distance
            // of 4 gives 0.25. Beyond `hi` the fade stays at lo / hi instead of reaching zero.
            const float fade = lo / std::clamp(dist, lo, hi);
            // At nearly the same spot as the ears there is no direction to divide out, so the
            // sound is centred.
            const float side = dist > 1e-4f ? glm::dot(d / dist, ears->right()) : 0.0f;
            // Blends between no fade and the full one: a fade of 0.25 at blend 0.5 multiplies the
            // gain by 0.625.
            gain *= 1.0f + (fade - 1.0f) * v->spatialBlend;
            pan = std::clamp(side * v->spatialBlend, -1.0f, 1.0f);
        }
        // Panning only lowers the far side: a pan of 0.5 gives left half the gain and right all of
        // it, and in the centre both get all.
        v->left = gain * std::min(1.0f, 1.0f - pan);
        v->right = gain * std::min(1.0f, 1.0f + pan);
    }
}

// --- Mixing ---------------------------------------------------------------------------------

void AudioMixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::lock_guard lock(mutex_);
    mixLocked(out, frames);
}

// Call with mutex_ held and room for two floats per frame in `out`.
void AudioMixer::mixLocked(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (auto& v : voices_) {
        if (!v->started || v->done) continue;
        const AudioClip& c = *v->clip;
        const int64_t n = c.frames();
        // Must come before the loop, which reads a sample before it tests for the end.
        if (n == 0) {
            v->done = true;
            continue;
        }
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output at pitch 1 moves by
        // 0.5, so resampling and pitch are one step.
        const double step = static_cast<double>(c.sampleRate()) / rate_ * v->pitch;
        // Gains glide to their new values over the buffer, so changes do not click.
        const float dl = (v->left - v->curLeft) / frames;
        const float dr = (v->right - v->curRight) / frames;
        const float* s = c.samples().data();
        const int ch = c.channels();
        for (int i = 0; i < frames; ++i) {
            const auto f = static_cast<int64_t>(v->position);
            // How far the position lies between frame f and the next: at 10.25 the output is frame
            // 10 plus a quarter of the way to frame 11.
            const float frac = static_cast<float>(v->position - static_cast<double>(f));
            int64_t g = f + 1;
            // Past the last frame a loop blends into its first frame, while other clips repeat the
            // last one; either way the read stays inside the samples.
            if (g >= n) g = v->loop ? 0 : n - 1;
            const float l0 = s[f * ch], l1 = s[g * ch];
            // For mono, ch - 1 is 0 and the right side reads the same sample as the left; for
            // stereo it picks the second of the pair.
            const float r0 = s[f * ch + ch - 1], r1 = s[g * ch + ch - 1];
            const float gl = v->curLeft + dl * static_cast<float>(i);
            const float gr = v->curRight + dr * static_cast<float>(i);
            out[2 * i] += (l0 + (l1 - l0) * frac) * gl;
            out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gr;
            v->position += step;
            if (v->position >= static_cast<double>(n)) {
                if (v->loop) {
                    // Keeps the overshoot so the loop stays in time: 100.5 in a clip of 100 frames
                    // becomes 0.5. fmod also copes with a step longer than the clip.
                    v->position = std::fmod(v->position, static_cast<double>(n));
                } else {
                    v->done = true;
                    break;
                }
            }
        }
        // The glide stops one step short of its target, so the next buffer starts from the exact
        // value.
        v->curLeft = v->left;
        v->curRight = v->right;
    }
    const float target = silenced_ ? 0.0f : master_;
    const float step = (target - outGain_) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        // Counting from i + 1 makes the last frame reach the target: from 0 to 1 over 4 frames
        // gives 0.25, 0.5, 0.75, 1.
        const float g = outGain_ + step * static_cast<float>(i + 1);
        // Voices are summed without a limit, so two at 0.8 and 0.7 make 1.5, which is cut to 1.0
        // here, after the master gain.
        out[2 * i] = std::clamp(out[2 * i] * g, -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(out[2 * i + 1] * g, -1.0f, 1.0f);
    }
    outGain_ = target;
}

}  // namespace sb
