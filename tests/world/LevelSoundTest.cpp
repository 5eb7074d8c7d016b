// What the level rig and the traffic play: the level's music in the main camera's looping
// source, the far-off traffic under it, an engine note on the car and the bike that follows
// their speed, and the sources that fall silent with a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/Prefs.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"
#include "world/EngineSound.h"

using namespace sb;

namespace {

// Loads the level rig prefab into a fresh test world and runs one frame, so that a test finds the
// rig as it stands just after the level's start. The content roots and the store are global, which
// is why the destructor puts both back for the next test.
struct Rig {
    // Initialised before the constructor body runs, so it holds the root from before
    // setContentRoots replaces it.
    std::string before = Assets::contentRoot();
    test::TestWorld tw;
    // Stays null when the prefab fails to load; at() and source() then return null too.
    SceneObject* rig = nullptr;

    Rig() {
        Assets::setContentRoots(test::contentRoots());
        Prefs::install(nullptr);
        AudioMixer::of(tw.world()).useManualMixing();
        std::string err;
        auto prefab = Assets::load<Prefab>("prefabs/gameplay/LevelRig.json", err);
        // An ASSERT_ macro cannot be used in a constructor, so a failed load is only recorded here
        // and each test stops itself on a null rig.
        EXPECT_TRUE(prefab) << err;
        if (prefab) rig = instantiate(tw.world(), prefab, {0, 0, 0}, math::identity());
        tw.frame();
    }
    ~Rig() {
        Prefs::install(nullptr);
        Assets::setContentRoot(before);
    }
    // Walks down from the rig one name at a time and gives null as soon as a name is not found.
    // For "controls/Cannon" it finds "controls", moves `from` to 9, finds "Cannon", and ends
    // because `from` is then 16, past the length of 15.
    SceneObject* at(const std::string& path) {
        Transform* t = rig ? &rig->transform() : nullptr;
        size_t from = 0;
        while (t && from <= path.size()) {
            // With no further slash, find gives npos; the clamp to the path's size makes the last
            // name end there and lets the loop finish.
            const size_t slash = std::min(path.find('/', from), path.size());
            t = t->find(std::string_view(path).substr(from, slash - from));
            from = slash + 1;
        }
        return t ? &t->object() : nullptr;
    }
    AudioSource* source(const std::string& path) {
        // An empty path means the rig's own object, since at("") would look for a child with an
        // empty name.
        SceneObject* o = path.empty() ? rig : at(path);
        return o ? o->component<AudioSource>() : nullptr;
    }
    // The groups of the voices that play a source's own clip.
    bool playsIn(const AudioSource& s, AudioGroup group) {
        for (const auto& v : AudioMixer::of(tw.world()).voices()) {
            // One-shot sounds of the same source are passed over, and the first other voice
            // decides. A source without such a voice gives false, so a silent source fails the
            // check as well.
            if (v.owner == s.sourceId() && !v.oneShot) return v.group == group;
        }
        return false;
    }
};

}  // namespace

TEST(LevelSound, TheMainCameraLoopsTheLevelsMusicOverTheFarOffTraffic) {
    Rig level;
    ASSERT_TRUE(level.rig);
    AudioSource* music = level.source("Main Camera");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->clip.path, "audio/music_play.wav");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(level.playsIn(*music, AudioGroup::Music));

    AudioSource* bed = level.source("");
    ASSERT_TRUE(bed);
    EXPECT_EQ(bed->clip.path, "audio/ambience_traffic.wav");
    EXPECT_TRUE(bed->isPlaying());
    EXPECT_TRUE(level.playsIn(*bed, AudioGroup::Ambience));

    // The traffic's own engines count as ambience as well.
    for (const char* car : {"hatchback", "sedan", "taxi", "truck", "van"}) {
        std::string err;
        auto prefab = Assets::load<Prefab>(std::string("prefabs/traffic/") + car + ".json", err);
        ASSERT_TRUE(prefab) << err;
        SceneObject* o = instantiate(level.tw.world(), prefab, {0, 0, 200}, math::identity());
        ASSERT_TRUE(o);
        auto* engine = o->component<AudioSource>();
        ASSERT_TRUE(engine) << car;
        // Read from the component and not from a voice as in playsIn, so no frame has to run for
        // these cars.
        EXPECT_EQ(engine->audioGroup(), AudioGroup::Ambience) << car;
    }
}

TEST(LevelSound, TheCarAndTheBikeRunAnEngineWhosePitchFollowsTheirSpeed) {
    Rig level;
    ASSERT_TRUE(level.rig);
    for (const char* form : {"car", "bike"}) {
        SCOPED_TRACE(form);
        SceneObject* vehicle = level.at(form);
        ASSERT_TRUE(vehicle);
        AudioSource* engine = vehicle->component<AudioSource>();
        auto* note = vehicle->component<EngineSound>();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(note);
        EXPECT_EQ(engine->clip.path, "audio/engine_loop.wav");
        EXPECT_FALSE(engine->isPlaying()) << "a hidden form is silent";

        vehicle->setActive(true);
        auto* body = vehicle->component<RigidBody>();
        ASSERT_TRUE(body);
        // Without gravity the body gains no falling speed, which leaves the speed set by the test
        // as the one the note follows.
        body->setUseGravity(false);
        level.tw.frame();
        EXPECT_TRUE(engine->isPlaying());
        EXPECT_TRUE(level.playsIn(*engine, AudioGroup::Effects));
        EXPECT_NEAR(engine->pitch, note->idlePitch, 0.02f) << "idle at rest";

        // Half the top speed: half way up; beyond the top speed it stays at the top.
        const struct {
            // `share` is how far pitch and volume should have moved from idle towards top. Three
            // times the top speed still expects 1, and -20 km/h expects 20 / topSpeed, because
            // reversing counts by its size and not its sign.
            float kmh, share;
        } speeds[] = {
            {note->topSpeed * 0.5f, 0.5f}, {note->topSpeed * 3, 1}, {-20, 20 / note->topSpeed}};
        for (const auto& s : speeds) {
            // Velocity is in metres per second, hence the 3.6: -20 km/h becomes about -5.6 m/s
            // along forward, that is, backwards. It is set before the frame so that the frame's
            // update sees it.
            body->setVelocity(vehicle->transform().forward() * (s.kmh / 3.6f));
            level.tw.frame();
            EXPECT_NEAR(engine->pitch,
                        note->idlePitch + (note->topPitch - note->idlePitch) * s.share, 0.05f)
                << s.kmh << " km/h";
            EXPECT_NEAR(engine->volume,
                        note->idleVolume + (note->topVolume - note->idleVolume) * s.share, 0.05f);
        }
        // Hiding the form must stop the loop again; it also leaves the car out of the way when the
        // bike's turn comes in the same rig.
        vehicle->setActive(false);
        level.tw.frame();
        EXPECT_FALSE(engine->isPlaying());
    }
    // The main camera no longer plays an engine.
    EXPECT_NE(level.source("Main Camera")->clip.path, "audio/engine_loop.wav");
}

TEST(LevelSound, TheGamesOwnSoundsHoldWithThePauseAndTheDialogsDoNot) {
    Rig level;
    ASSERT_TRUE(level.rig);
    for (const char* path : {"controls", "controls/Minigun", "controls/Cannon",
                             "controls/MissileLauncher", "controls/RocketSalvo", "robot/model"}) {
        AudioSource* s = level.source(path);
        ASSERT_TRUE(s) << path;
        // Checks the flag on each source; the game itself is not paused here.
        EXPECT_TRUE(s->pausesWithGame) << path;
    }
    // The music slot carries the dialogs' clicks and end sounds, heard over a pause.
    EXPECT_FALSE(level.source("Main Camera")->pausesWithGame);
}
