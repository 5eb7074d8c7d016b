/*
 * Plays short clips of constant level through sources in a test world and checks what the mixer
 * then holds or puts out. The first fixture has no output device: world frames move the voices on,
 * and the tests read isPlaying(), time() and the voice count. The second pulls buffers from the
 * mixer by hand, so a test starts sounds, runs a frame to pass the source's settings on, then
 * reads the level off the mix. The last two tests steer SDL's choice of audio driver through an
 * environment variable, which belongs to the whole process, and so tidy it up at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// A clip of one constant level: what is heard is easy to read off the mix.
Asset<AudioClip> level(float value, double seconds, int rate = 1000) {
    // fromSamples needs somewhere to put an error text; the tests don't read it.
    std::string error;
    Asset<AudioClip> a;
    a.path = "test";
    // One channel of seconds * rate equal samples: 0.5 s at the default 1000 Hz is 500 samples, at
    // 2000 Hz it is 1000. Being constant, the clip reads the same wherever in it a voice stands,
    // so a test can add up levels without knowing positions.
    a.ptr =
        AudioClip::fromSamples(rate, 1, std::vector<float>(size_t(seconds * rate), value), error);
    return a;
}

// 60 frames a second; the mixer moves through clips with the frames (no device).
class AudioSilent : public ::testing::Test {
  protected:
    test::TestWorld tw;
    AudioSource& source = tw.add<AudioSource>("Main Camera");
    AudioMixer& mixer = AudioMixer::of(tw.world());
};

TEST_F(AudioSilent, ClipPlaysToItsEndThenStops) {
    source.clip = level(0.2f, 0.5);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    EXPECT_TRUE(source.isPlaying()) << "playing as soon as asked";
    // A quarter of a second is 15 frames; the tolerance of 0.02 s below leaves room for one frame
    // of 1/60 s either way.
    tw.seconds(0.25);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25, 0.02);
    // 0.25 + 0.3 = 0.55 s, just past the 0.5 s clip, so the voice must be gone and not merely at
    // its end.
    tw.seconds(0.3);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioSilent, LoopingClipKeepsPlayingAndPlayRestartsIt) {
    source.clip = level(0.2f, 0.5);
    source.loop = true;
    source.play();
    // 1.7 s takes a 0.5 s clip round three times and 0.2 s into the fourth. The bounds below only
    // ask that time() is a place inside the clip and not the total time played.
    tw.seconds(1.7);
    EXPECT_TRUE(source.isPlaying());
    const double t = source.time();
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 0.5);
    source.play();
    // Read before any frame runs: play() must reset the time itself. The frame after it gives a
    // leftover old voice the chance to show up in the count.
    EXPECT_EQ(source.time(), 0.0) << "from the beginning";
    tw.frame();
    EXPECT_EQ(mixer.voiceCount(), 1) << "the restart replaced the old voice";
}

TEST_F(AudioSilent, OneShotDoesNotStopALoopingClipOnTheSameSource) {
    source.clip = level(0.1f, 1.0);
    source.loop = true;
    source.play();
    tw.frame();
    source.playOneShot(level(0.3f, 0.2));
    source.playOneShot(level(0.3f, 0.2));
    tw.frame();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_TRUE(source.isPlayingOneShots());
    EXPECT_EQ(mixer.voiceCount(), 3) << "the clip and two overlapping one-shots";
    // The one-shots last 0.2 s, so 0.3 s outlives them but not the 1 s loop.
    tw.seconds(0.3);
    EXPECT_FALSE(source.isPlayingOneShots()) << "one-shots end by themselves";
    EXPECT_TRUE(source.isPlaying()) << "the loop is untouched";
    EXPECT_EQ(mixer.voiceCount(), 1);
}

TEST_F(AudioSilent, StopSilencesTheClipAndItsOneShots) {
    source.clip = level(0.1f, 1.0);
    source.play();
    source.playOneShot(level(0.3f, 1.0));
    tw.frame();
    source.stop();
    // Both answers must change within stop(), with no frame in between; the voice count is read
    // only after the next frame.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(source.isPlayingOneShots());
    tw.frame();
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioSilent, SwitchedOffOrHiddenSourceIsSilentAndCannotPlay) {
    source.clip = level(0.1f, 5.0);
    source.play();
    tw.frame();
    source.object().setActive(false);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    source.playOneShot(level(0.3f, 1.0));
    // Read without a frame after hiding: the earlier voice is already gone, and the two calls made
    // while hidden have not queued a sound for later.
    EXPECT_EQ(mixer.voiceCount(), 0);
    source.object().setActive(true);
    // The object is shown and playing again first, so that the next check shows that switching off
    // the component alone also stops it.
    source.play();
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSilent, ReplacingTheClipStopsTheOnePlaying) {
    source.clip = level(0.1f, 5.0);
    source.play();
    tw.frame();
    source.clip = {};  // footsteps off: clear the clip, then stop
    // A changed clip is looked at after a frame here and below; the tests promise nothing about
    // isPlaying() between the assignment and that frame.
    tw.frame();
    EXPECT_FALSE(source.isPlaying());
    source.clip = level(0.1f, 5.0);
    EXPECT_FALSE(source.isPlaying()) << "a new clip waits for play()";
    source.play();
    source.clip = level(0.2f, 5.0);
    tw.frame();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSilent, PlayWithoutAClipAndOneShotWithoutOneDoNothing) {
    source.play();
    source.playOneShot(Asset<AudioClip>{});
    tw.frame();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioSilent, PlayOnStartPlaysWhenTheSourceIsShown) {
    SceneObject& o = tw.object("Radio");
    // The object is hidden before the source is added, so clip and playOnStart are in place by the
    // time it is first shown. With a visible object the source could start before they were set.
    o.setActive(false);
    AudioSource& radio = o.add<AudioSource>();
    radio.clip = level(0.1f, 5.0);
    radio.playOnStart = true;
    EXPECT_FALSE(radio.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(radio.isPlaying());
}

TEST_F(AudioSilent, TimeScaleZeroDoesNotPauseSound) {
    source.clip = level(0.1f, 0.5);
    source.play();
    tw->setTimeScale(0);
    // 0.6 s of frames outlast the 0.5 s clip although game time stands still, so the clip can only
    // have ended if sound runs on unscaled time.
    tw.seconds(0.6);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSilent, SoundAtAPointPlaysToItsEndOnItsOwn) {
    AudioSource::playClipAtPoint(tw.world(), level(0.5f, 0.1), Vec3(3, 0, 0));
    // An empty clip must add no voice: the count of 1 below belongs to the first call alone.
    AudioSource::playClipAtPoint(tw.world(), Asset<AudioClip>{}, Vec3(0));
    EXPECT_EQ(mixer.voiceCount(), 1);
    tw.seconds(0.2);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioSilent, TooManySoundsDropTheOldestOneShotsNeverASourcesClip) {
    source.clip = level(0.1f, 5.0);
    source.loop = true;
    source.play();
    // With the source's own clip this asks for 11 voices more than the limit. The sounds last 5 s
    // and no frame runs, so none ends by itself and the limit has to hold inside playOneShot().
    for (int i = 0; i < AudioMixer::kMaxVoices + 10; ++i)
        source.playOneShot(level(0.01f * float(i % 10), 5.0));
    EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FALSE(tw.logged("audio: too many sounds at once; a sound was not played"))
        << "room was made by dropping one-shots";
}

TEST_F(AudioSilent, WhenOnlySourcesClipsPlayANewOneIsRefusedAndLogged) {
    std::vector<AudioSource*> sources;
    // The <= makes one source more than there are voices. There are no one-shots to drop here, so
    // the last play() finds no room and the earlier clips keep theirs.
    for (int i = 0; i <= AudioMixer::kMaxVoices; ++i) {
        AudioSource& s = tw.add<AudioSource>("s" + std::to_string(i));
        s.clip = level(0.01f, 5.0);
        s.play();
        sources.push_back(&s);
    }
    EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(sources.front()->isPlaying());
    EXPECT_FALSE(sources.back()->isPlaying());
    EXPECT_TRUE(tw.logged("audio: too many sounds at once; a sound was not played"));
}

TEST_F(AudioSilent, DestroyedSourceLeavesNoVoices) {
    source.clip = level(0.1f, 5.0);
    source.play();
    source.playOneShot(level(0.2f, 5.0));
    tw.frame();
    tw->destroy(source.object());
    // The count is read two frames after destroy(), so the test does not ask for the voices to
    // vanish within the call.
    tw.frames(2);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

// The mix itself, pulled by hand as a device would.
class AudioMixing : public ::testing::Test {
  protected:
    test::TestWorld tw;
    AudioMixer& mixer = AudioMixer::of(tw.world());
    AudioSource& source = tw.add<AudioSource>("Source");
    // The output rate equals the default rate of level(), so at pitch 1 one mixed frame uses up
    // one clip sample, and frame counts in these tests can be read as milliseconds of clip.
    AudioMixing() { mixer.useManualMixing(1000); }

    // The level of both channels after a buffer that lets gains settle.
    std::pair<float, float> heard(int frames = 50) {
        // Samples are interleaved left, right, hence two floats per frame, and the last two are
        // the final frame. Mixing twice moves the sounds on by 2 * frames: the default call uses
        // up 100 ms of clip, which the clip lengths in the tests have to allow for.
        std::vector<float> out(size_t(frames) * 2);
        mixer.mix(out.data(), frames);  // settles gain changes
        mixer.mix(out.data(), frames);
        return {out[out.size() - 2], out[out.size() - 1]};
    }
};

TEST_F(AudioMixing, OneShotsAddToTheLoopingClipThenLeaveItAlone) {
    source.clip = level(0.1f, 1.0);
    source.loop = true;
    source.play();
    tw.frame();
    // The tolerance covers float rounding only; a gain still on its way would fail it.
    EXPECT_NEAR(heard().first, 0.1f, 1e-5);
    source.playOneShot(level(0.2f, 0.3));
    source.playOneShot(level(0.2f, 0.3));
    tw.frame();
    EXPECT_NEAR(heard().first, 0.5f, 1e-5) << "clip and both one-shots at once";
    // Mixes 400 frames. With the 100 from the check above, that is 500, well past the 300 frames
    // of each one-shot.
    heard(200);  // past the one-shots' end
    EXPECT_NEAR(heard().first, 0.1f, 1e-5);
    EXPECT_TRUE(source.isPlaying());
    // 700 frames have been mixed by now; 800 more carry the voice over the end of the 1000-sample
    // loop.
    heard(400);  // the loop wraps around
    EXPECT_NEAR(heard().first, 0.1f, 1e-5);
}

TEST_F(AudioMixing, SettingsTakeEffectAtTheFrameEnd) {
    source.clip = level(0.4f, 5.0);
    source.play();
    source.volume = 0.5f;  // set in the same frame as play: the voice starts with it
    EXPECT_NEAR(heard().first, 0.0f, 1e-6) << "not started before the frame ends";
    tw.frame();
    EXPECT_NEAR(heard().first, 0.2f, 1e-5);
    source.volume = 7;  // clamped to 1
    tw.frame();
    // Unclamped, a volume of 7 would give 2.8, or 1.0 after clipping, instead of the clip's own
    // 0.4.
    EXPECT_NEAR(heard().first, 0.4f, 1e-5);
    source.mute = true;
    tw.frame();
    EXPECT_NEAR(heard().first, 0.0f, 1e-6);
    source.mute = false;
    mixer.setMasterVolume(0.5f);
    tw.frame();
    EXPECT_NEAR(heard().first, 0.2f, 1e-5);
}

// Each frame every voice finds its own source, however the sources were made, started and
// let go: levels one, two, four and eight hundredths tell in the mix which ones are heard.
TEST_F(AudioMixing, EveryVoiceFollowsItsOwnSourceWhateverOrderTheyStartedIn) {
    AudioSource& b = tw.add<AudioSource>("B");
    AudioSource& c = tw.add<AudioSource>("C");
    AudioSource& d = tw.add<AudioSource>("D");
    AudioSource* sources[] = {&source, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        // Doubling levels give every subset of sources a different sum, so a wrong total also
        // tells which voice took another's settings: 0.01 + 0.02 + 0.04 + 0.08 = 0.15 for the full
        // set.
        sources[i]->clip = level(0.01f * float(1 << i), 5.0);
        sources[i]->loop = true;
    }
    // Started out of the order they were made in.
    for (AudioSource* s : {&d, &b, &source, &c})
        s->play();
    tw.frame();
    EXPECT_NEAR(heard().first, 0.15f, 1e-5) << "all four";
    c.volume = 0.5f;
    d.mute = true;
    tw.frame();
    EXPECT_NEAR(heard().first, 0.01f + 0.02f + 0.02f, 1e-5) << "each its own settings";
    tw->destroy(b.object());
    tw.frames(2);
    // Four less the destroyed one: the muted source keeps its voice, which is why it can be heard
    // again later without another play().
    EXPECT_EQ(mixer.voiceCount(), 3);
    EXPECT_NEAR(heard().first, 0.01f + 0.02f, 1e-5) << "the one gone is silent";
    // One made last starts while the others play; the muted one is heard again.
    AudioSource& e = tw.add<AudioSource>("E");
    e.clip = level(0.16f, 5.0);
    e.play();
    d.mute = false;
    tw.frame();
    EXPECT_NEAR(heard().first, 0.01f + 0.02f + 0.08f + 0.16f, 1e-5);
    EXPECT_EQ(mixer.voiceCount(), 4);
}

TEST_F(AudioMixing, EachGroupFollowsItsOwnVolumeAndOneShotsAreEffects) {
    // A music source whose one-shots (the dialogs' clicks on the music slot) are effects.
    source.clip = level(0.1f, 5.0);
    source.loop = true;
    source.group = "music";
    source.play();
    AudioSource& bed = tw.add<AudioSource>("Bed");
    bed.clip = level(0.2f, 5.0);
    bed.group = "ambience";
    bed.loop = true;
    bed.play();
    tw.frame();
    // Expected levels come from music 0.1, ambience 0.2 and a click of 0.4, each times its group
    // volume, then times the master. The last row is (0.1 + 0.2 + 0.4) * 0.5 = 0.35; in the row
    // with effects at 0 the click is asked for but adds nothing, leaving 0.3.
    const struct {
        float music, effects, ambience, master;
        bool click;
        float heard;
    } cases[] = {
        {1, 1, 1, 1, false, 0.3f},    {0, 1, 1, 1, false, 0.2f}, {0, 1, 0, 1, false, 0.0f},
        {0, 1, 0, 1, true, 0.4f},     {1, 0, 1, 1, true, 0.3f},  {0.5f, 1, 1, 1, false, 0.25f},
        {1, 1, 1, 0.5f, true, 0.35f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.effects << " " << c.ambience << " "
                                        << c.master << " click " << c.click);
        mixer.setGroupVolume(AudioGroup::Music, c.music);
        mixer.setGroupVolume(AudioGroup::Effects, c.effects);
        mixer.setGroupVolume(AudioGroup::Ambience, c.ambience);
        mixer.setMasterVolume(c.master);
        if (c.click) source.playOneShot(level(0.4f, 0.2));
        tw.frame();
        EXPECT_NEAR(heard().first, c.heard, 1e-5);
        // 600 more frames outlast the 200-frame click; otherwise it would still sound in the next
        // case and raise its level.
        heard(300);  // the click is over
    }
}

TEST_F(AudioMixing, AGroupNameThatIsNoneOfTheThreePlaysAsAnEffectAndSaysSo) {
    EXPECT_EQ(AudioMixer::groupNamed("music"), AudioGroup::Music);
    EXPECT_EQ(AudioMixer::groupNamed("ambience"), AudioGroup::Ambience);
    EXPECT_EQ(AudioMixer::groupNamed("effects"), AudioGroup::Effects);
    EXPECT_FALSE(AudioMixer::groupNamed("Music").has_value());
    AudioSource& odd = tw.add<AudioSource>("Odd");
    odd.group = "musik";
    // The name was set after the source had been added, so the source is switched off and on
    // before its group is checked. The message must then stand in the log exactly once.
    odd.setEnabled(false);
    odd.setEnabled(true);
    EXPECT_EQ(odd.audioGroup(), AudioGroup::Effects);
    EXPECT_EQ(
        tw.log().count("audio: Odd has no sound group \"musik\" (effects, music or ambience); it "
                       "plays as an effect"),
        1);
    odd.clip = level(0.3f, 5.0);
    odd.play();
    // With music turned down to nothing the source still sounds at its full 0.3, so the misspelt
    // name did not land in the music group.
    mixer.setGroupVolume(AudioGroup::Music, 0);
    tw.frame();
    EXPECT_NEAR(heard().first, 0.3f, 1e-5);
}

TEST_F(AudioMixing, SilencedOutputIsQuietUntilLetGoAndGlidesWithoutAJump) {
    source.clip = level(0.5f, 5.0);
    source.loop = true;
    source.play();
    tw.frame();
    EXPECT_NEAR(heard().first, 0.5f, 1e-5);
    mixer.setSilenced(true);
    EXPECT_TRUE(mixer.silenced());
    std::vector<float> out(2 * 100);
    mixer.mix(out.data(), 100);
    // The first buffer fades out: no sample jumps by more than a small step.
    for (int i = 1; i < 100; ++i)
        EXPECT_LE(std::abs(out[2 * i] - out[2 * (i - 1)]), 0.5f / 50) << i;
    EXPECT_NEAR(out[2 * 99], 0.0f, 1e-6);
    EXPECT_NEAR(heard().first, 0.0f, 1e-6);
    tw.seconds(0.5);
    EXPECT_TRUE(source.isPlaying()) << "the music goes on unheard";
    mixer.setSilenced(false);
    // No world frame runs after setSilenced(false): the mixer takes it up in the next buffers by
    // itself, unlike a source's settings.
    EXPECT_NEAR(heard().first, 0.5f, 1e-5);
}

TEST_F(AudioMixing, WhileTheGameIsHeldGameplaySourcesStartNoOneShots) {
    AudioSource& gun = tw.add<AudioSource>("Gun");
    gun.pausesWithGame = true;
    source.clip = level(0.1f, 5.0);
    source.loop = true;
    source.play();
    tw.frame();
    tw->setTimeScale(0);
    // The refusal happens while the time scale is 0. Had the gun sounded, the mix would be 0.1 +
    // 0.2 + 0.4 = 0.7 instead of 0.5.
    gun.playOneShot(level(0.2f, 0.5));
    source.playOneShot(level(0.4f, 0.5));  // a dialog's click
    tw.frame();
    EXPECT_NEAR(heard().first, 0.5f, 1e-5) << "the music and the click, nothing else";
    EXPECT_FALSE(gun.isPlayingOneShots());
    EXPECT_TRUE(source.isPlaying());
    tw->setTimeScale(1);
    // 1200 frames outlast the 500-frame click, so the final 0.3 is the music's 0.1 plus the gun's
    // 0.2.
    heard(600);
    gun.playOneShot(level(0.2f, 0.5));
    tw.frame();
    EXPECT_NEAR(heard().first, 0.3f, 1e-5) << "back in play, the gun sounds again";
}

TEST_F(AudioMixing, OutputIsClippedToFullScale) {
    source.clip = level(0.9f, 5.0);
    source.play();
    source.playOneShot(level(0.9f, 5.0));
    tw.frame();
    // The plain sum would be 1.8.
    EXPECT_FLOAT_EQ(heard().first, 1.0f);
}

TEST_F(AudioMixing, PlacedSoundsFadeWithDistanceAndPanToTheirSide) {
    SceneObject& ears = tw.object("Ears");
    ears.add<AudioListener>();  // at the origin, facing +Z: +X is to the right
    source.clip = level(0.5f, 5.0);
    source.spatialBlend = 1;
    source.minDistance = 1;
    source.transform().setPosition(Vec3(10, 0, 0));
    source.play();
    tw.frame();
    auto [l, r] = heard();
    // The gain is minDistance / distance: 1 / 10 of 0.5 is 0.05. Straight to the right, nothing is
    // left for the other channel.
    EXPECT_NEAR(r, 0.05f, 1e-5) << "a tenth at ten times the near distance";
    EXPECT_NEAR(l, 0.0f, 1e-5);

    source.transform().setPosition(Vec3(0, 0, 0.5f));  // inside the near distance, ahead
    tw.frame();
    std::tie(l, r) = heard();
    EXPECT_NEAR(l, 0.5f, 1e-5);
    EXPECT_NEAR(r, 0.5f, 1e-5);

    source.spatialBlend = 0;  // flat again
    source.transform().setPosition(Vec3(-100, 0, 0));
    tw.frame();
    std::tie(l, r) = heard();
    EXPECT_NEAR(l, 0.5f, 1e-5);
    EXPECT_NEAR(r, 0.5f, 1e-5);

    // The source still stands 100 to the left. The distance is capped at 20, giving 0.5 / 20 =
    // 0.025 where the true distance would give 0.005.
    source.spatialBlend = 1;
    source.maxDistance = 20;  // no quieter than at 20
    tw.frame();
    std::tie(l, r) = heard();
    EXPECT_NEAR(l, 0.5f / 20, 1e-5);
    EXPECT_NEAR(r, 0.0f, 1e-5);
}

TEST_F(AudioMixing, ASoundAtAPointCarriesDownTheStreet) {
    SceneObject& ears = tw.object("Ears");
    ears.add<AudioListener>();
    const float near = AudioMixer::kPointNearDistance;
    AudioSource::playClipAtPoint(tw.world(), level(0.4f, 5.0), Vec3(0, 0, near * 0.5f));
    tw.frame();
    EXPECT_NEAR(heard().first, 0.4f, 1e-5) << "full within the near distance";
    // Runs 10000 frames so that the first 5000-frame sound is over; otherwise it would add its 0.4
    // to the second reading.
    heard(5000);
    AudioSource::playClipAtPoint(tw.world(), level(0.4f, 5.0), Vec3(0, 0, near * 2));
    tw.frame();
    EXPECT_NEAR(heard().first, 0.2f, 1e-5) << "half at twice that";
}

TEST_F(AudioMixing, PitchAndRateConversionMoveThroughTheClipAtTheRightSpeed) {
    // 0.5 s of clip at 2000 Hz into a 1000 Hz output at pitch 2: gone after 250 frames.
    source.clip = level(0.3f, 0.5, 2000);
    source.pitch = 2;
    source.play();
    tw.frame();
    std::vector<float> out(2 * 240);
    mixer.mix(out.data(), 240);
    EXPECT_TRUE(source.isPlaying());
    mixer.mix(out.data(), 20);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_NEAR(out[0], 0.3f, 1e-5);
    EXPECT_EQ(out[2 * 19], 0.0f);
}

TEST(AudioDevice, WithoutAnOutputTheMixerStaysSilentAndKeepsTime) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. Afterwards the pointer
    // serves only to tell a variable that was unset from one that was set, so that the right state
    // is put back.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::TestWorld tw;
    AudioMixer& mixer = AudioMixer::of(tw.world());
    EXPECT_FALSE(mixer.openDevice());
    EXPECT_FALSE(mixer.deviceOpen());
    EXPECT_TRUE(tw.log().lines().size() >= 1);
    AudioSource& s = tw.add<AudioSource>("s");
    s.clip = level(0.1f, 0.2);
    s.play();
    // 0.3 s of frames outlast the 0.2 s clip: with no device open, the frames still move the
    // voices on.
    tw.seconds(0.3);
    EXPECT_FALSE(s.isPlaying());
    if (before) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

TEST(AudioDevice, DummyOutputOpensPlaysAndCloses) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        test::TestWorld tw;
        AudioMixer& mixer = AudioMixer::of(tw.world());
        if (!mixer.openDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
        EXPECT_TRUE(mixer.deviceOpen());
        EXPECT_GT(mixer.outputRate(), 0);
        AudioSource& s = tw.add<AudioSource>("s");
        s.clip = level(0.1f, 0.5);
        s.loop = true;
        s.play();
        s.playOneShot(level(0.2f, 0.1));
        tw.frames(5);
        EXPECT_TRUE(s.isPlaying());
        // Closed while the loop is still playing; the frames after it check that the world runs on
        // without the device.
        mixer.closeDevice();
        EXPECT_FALSE(mixer.deviceOpen());
        tw.frames(2);
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace sb
