// The launcher support of the weapon package: owner, reload, lock-on, torque spin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/packages/weapons/LauncherBase.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// A launcher of the tests' own: everything but firing comes from the package.
struct TestLauncher : LauncherBase {
    int shots = 0;
    void fire() {
        if (Ammo <= 0) return;
        --Ammo;
        ++shots;
        torqueTemp = TorqueSpeedAxis;
    }
};

TEST(Launcher, OwnerDefaultsToTheRootObject) {
    test::TestWorld tw;
    SceneObject& robot = tw.object("robot");
    SceneObject& arm = tw.object("arm", &robot);
    auto& l = tw.object("gun", &arm).add<TestLauncher>();
    tw.frame();
    EXPECT_EQ(l.Owner.get(), &robot);

    SceneObject& other = tw.object("other");
    auto& l2 = tw.object("gun2", &robot).add<TestLauncher>();
    l2.Owner.reset(&other);
    tw.frame();
    EXPECT_EQ(l2.Owner.get(), &other) << "a set owner is kept";
}

TEST(Launcher, EmptyLauncherReloadsToAmmoMaxAfterReloadTime) {
    test::TestWorld tw(0.1f);
    auto& l = tw.add<TestLauncher>("gun");
    l.Ammo = 2;
    l.AmmoMax = 7;
    l.ReloadTime = 1.0f;
    tw.frame();
    l.fire();
    l.fire();
    l.fire();
    EXPECT_EQ(l.shots, 2);
    EXPECT_EQ(l.Ammo, 0);
    tw.frame();
    EXPECT_TRUE(l.Reloading);
    tw.seconds(0.5);
    EXPECT_TRUE(l.Reloading);
    EXPECT_EQ(l.Ammo, 0) << "not before ReloadTime";
    EXPECT_NEAR(l.ReloadingProcess, 0.5f, 0.11f);
    tw.seconds(0.6);
    EXPECT_FALSE(l.Reloading);
    EXPECT_EQ(l.Ammo, 7);
    EXPECT_EQ(l.ReloadingProcess, 1.0f);
    tw.seconds(2);
    EXPECT_EQ(l.Ammo, 7) << "a full launcher does not reload again";
}

TEST(Launcher, ReloadWaitsInScaledTime) {
    test::TestWorld tw(0.1f);
    auto& l = tw.add<TestLauncher>("gun");
    l.Ammo = 0;
    tw.frame();
    ASSERT_TRUE(l.Reloading);
    tw->setTimeScale(0);
    tw.seconds(3);
    EXPECT_TRUE(l.Reloading) << "paused: the reload does not advance";
    tw->setTimeScale(1);
    tw.seconds(1.1);
    EXPECT_EQ(l.Ammo, 10);
}

struct LockScene {
    test::TestWorld tw{0.1f};
    TestLauncher& l = tw.add<TestLauncher>("gun");
    SceneObject& inside = tw.object("inside");
    SceneObject& outside = tw.object("outside");
    SceneObject& untagged = tw.object("untagged");
    LockScene() {
        l.Seeker = true;
        l.TimeToLock = 2;
        l.DistanceLock = 200;
        l.AimDirection = 0.8f;
        // The launcher looks along +Z.
        inside.setTag("Enemy");
        inside.transform().setPosition({10, 0, 100});  // cos ~0.995
        outside.setTag("Enemy");
        outside.transform().setPosition({100, 0, 50});  // cos ~0.45: outside the cone
        untagged.transform().setPosition({0, 0, 50});   // dead ahead, but not a target
    }
};

TEST(Launcher, LockOnPicksATaggedTargetInsideTheConeAfterTimeToLock) {
    LockScene s;
    s.tw.frame();
    EXPECT_EQ(s.l.lockCandidate(), &s.inside);
    EXPECT_EQ(s.l.target.get(), nullptr);
    s.tw.seconds(1.5);
    EXPECT_EQ(s.l.target.get(), nullptr) << "not before TimeToLock";
    s.tw.seconds(0.7);
    EXPECT_EQ(s.l.target.get(), &s.inside);
}

// What the shots would meet first: of two targets on the line of fire the nearer, even when
// the far one lines up a little better; one well off the line loses to one on it.
TEST(Launcher, LockOnTakesTheTargetTheShotsWouldMeetFirst) {
    LockScene s;
    s.inside.transform().setPosition({1.0f, -1.0f, 20});  // near, a metre off the line
    s.outside.transform().setPosition({0.2f, 0, 150});    // far, almost dead on it
    s.tw.frame();
    EXPECT_EQ(s.l.lockCandidate(), &s.inside);
    s.inside.transform().setPosition({6, 0, 20});  // near but well off the line
    s.tw.frame();
    EXPECT_EQ(s.l.lockCandidate(), &s.outside);
}

TEST(Launcher, LockOnIgnoresTargetsOutsideTheConeOrRange) {
    LockScene s;
    s.inside.setTag("Untagged");
    s.tw.seconds(3);
    EXPECT_EQ(s.l.target.get(), nullptr) << "the only tagged one is outside the cone";
    s.outside.transform().setPosition({0, 0, 250});  // in the cone, out of range
    s.tw.seconds(3);
    EXPECT_EQ(s.l.target.get(), nullptr);
    s.outside.transform().setPosition({0, 0, 150});
    s.tw.seconds(2.1);
    EXPECT_EQ(s.l.target.get(), &s.outside);
}

// The bounds themselves belong to the cone and the range; a cone of cosine zero or below takes
// what is beside and behind the launcher too.
TEST(Launcher, LockOnTakesTargetsRightOnTheEdgesOfTheConeAndRange) {
    struct Case {
        const char* what;
        float aim;  // AimDirection
        Vec3 at;
        bool taken;
    };
    const Case cases[] = {
        {"dead ahead at the full range", 0.8f, {0, 0, 200}, true},
        {"a little past the range", 0.8f, {0, 0, 200.05f}, false},
        {"at the range, off to the side within the cone", 0.8f, {120, 0, 160}, true},
        {"right beside with a half-space cone", 0, {50, 0, 0}, true},
        {"just behind with a half-space cone", 0, {50, 0, -0.01f}, false},
        {"behind with a cone that takes everything", -1, {0, 0, -50}, true},
        {"behind and out of range with a cone that takes everything", -1, {0, 0, -201}, false},
        {"on the launcher itself", -1, {0, 0, 0}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LockScene s;
        s.outside.setTag("Untagged");
        s.l.AimDirection = k.aim;
        s.inside.transform().setPosition(k.at);
        s.tw.frame();
        EXPECT_EQ(s.l.lockCandidate(), k.taken ? &s.inside : nullptr);
    }
}

// The lock-on's choice worked out one candidate at a time by the rule as it stands: in the
// cone and within reach, the line of fire passing closest, and of two about as close the
// nearer; the first found wins a tie.
SceneObject* ruleChoice(const LauncherBase& l, World& world) {
    const Vec3 from = l.transform().position();
    const Vec3 aim = l.transform().forward();
    SceneObject* best = nullptr;
    float bestMiss = 0, bestDist = 0;
    for (const std::string& tag : l.TargetTag) {
        for (SceneObject* o : world.findAllWithTag(tag)) {
            if (o == l.Owner.get() || o == &l.object()) continue;
            const Vec3 to = o->transform().position() - from;
            const float dist = math::length(to);
            if (dist > l.DistanceLock || dist <= 0) continue;
            const float along = glm::dot(aim, to);
            if (along / dist < l.AimDirection) continue;
            const float miss = math::length(to - aim * along);
            const bool closer = miss < bestMiss - LauncherBase::kSameLine;
            const bool asClose = miss <= bestMiss + LauncherBase::kSameLine;
            if (!best || closer || (asClose && dist < bestDist)) {
                best = o;
                bestMiss = miss;
                bestDist = dist;
            }
        }
    }
    return best;
}

// A lone target stepped float by float across the reach, and across the cone's edge, is
// taken exactly when the rule takes it, for reaches whose squares are and are not floats.
TEST(Launcher, LockOnTakesALoneTargetAtTheEdgesExactlyAsTheRuleDoes) {
    test::TestWorld tw(0.1f);
    TestLauncher& l = tw.add<TestLauncher>("gun");
    SceneObject& t = tw.object("target");
    t.setTag("Enemy");
    l.Seeker = true;
    struct Case {
        float reach, aimCos;
    };
    const Case cases[] = {{200, 0.8f}, {199.7f, 0.985f}, {0.3f, 0.5f}, {1234.5f, 0.9999f}};
    int taken = 0, steps = 0;
    for (const Case& k : cases) {
        l.DistanceLock = k.reach;
        l.AimDirection = k.aimCos;
        // Along the aim (+Z) through the reach, then sideways through the cone's edge at half
        // the reach, and ahead through the edge a whisker away (where the squares of the
        // lengths lose digits).
        const float slope = std::sqrt(1 - k.aimCos * k.aimCos) / k.aimCos;
        const float z = k.reach * 0.5f, tiny = 1e-21f;
        const Vec3 starts[] = {{0, 0, k.reach}, {z * slope, 0, z}, {tiny * slope, 0, tiny}};
        for (int line = 0; line < 3; ++line) {
            Vec3 at = starts[line];
            float& moved = line == 1 ? at.x : at.z;
            // A float at a time; a whisker ahead, where the rounding is coarser, in wider steps.
            const int stride = line == 2 ? 1000 : 1;
            auto step = [&](float towards) {
                for (int j = 0; j < stride; ++j)
                    moved = std::nextafter(moved, towards);
            };
            for (int i = 0; i < 40; ++i)
                step(0.0f);
            for (int i = 0; i < 80; ++i, step(1e30f)) {
                t.transform().setPosition(at);
                tw.frame();
                SceneObject* rule = ruleChoice(l, tw.world());
                ASSERT_EQ(l.lockCandidate(), rule) << "reach " << k.reach << " cone " << k.aimCos
                                                   << " at " << at.x << ", " << at.z;
                taken += rule != nullptr;
                ++steps;
            }
        }
    }
    // The steps run across the edges: some are taken and some not.
    EXPECT_GT(taken, steps / 4);
    EXPECT_LT(taken, steps * 3 / 4);
}

// A crowd around a turned launcher, many of it a hair inside or outside the cone's edge or
// the reach, some on one line at one distance (ties), a few a whisker from the launcher:
// frame after frame, with the crowd moving and the cone changed, the choice is the rule's.
TEST(Launcher, LockOnChoosesAsTheRuleDoesInACrowdAtTheEdges) {
    test::TestWorld tw(0.1f);
    TestLauncher& l = tw.add<TestLauncher>("gun");
    l.Seeker = true;
    l.DistanceLock = 199.7f;  // its square is no float: the reach's edge is rounded
    l.transform().setEulerAngles({10, 35, 0});
    uint32_t seed = 7;
    auto uniform = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const float cosines[] = {0.8f, 0.985f, 0.0f, -0.5f};
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 400; ++i) {
        SceneObject& o = tw.object("t" + std::to_string(i));
        o.setTag("Enemy");
        crowd.push_back(&o);
    }
    auto place = [&](float aimCos) {
        const Vec3 from = l.transform().position();
        const Quat turn = l.transform().rotation();
        for (size_t i = 0; i < crowd.size(); ++i) {
            // An angle off the aim: on the cone's edge to within a few parts in a million,
            // or anywhere.
            const float edge = std::acos(std::clamp(aimCos, -1.0f, 1.0f));
            const float nudge = uniform(-4e-6f, 4e-6f) * (i % 3 == 0 ? 1.0f : 0.0f);
            const float off = i % 2 == 0 ? edge + nudge : uniform(0, 3.14159f);
            const float around = uniform(0, 6.28318f);
            float dist = uniform(0.5f, 260);
            if (i % 5 == 0) dist = l.DistanceLock * (1 + uniform(-3e-7f, 3e-7f));  // at the reach
            if (i % 37 == 0) dist = 1e-21f;  // all but on it: the squares lose digits
            const Vec3 local(std::sin(off) * std::cos(around), std::sin(off) * std::sin(around),
                             std::cos(off));
            Vec3 at = from + turn * (local * dist);
            if (i % 7 == 1) at = crowd[i - 1]->transform().position();  // a tie
            crowd[i]->transform().setPosition(at);
        }
    };
    int chosen = 0;
    for (int frame = 0; frame < 24; ++frame) {
        // Half the frames at the origin, where a target can stand a whisker from the launcher.
        l.transform().setPosition(frame % 8 < 4 ? Vec3(3, 1, -7) : Vec3(0));
        l.AimDirection = cosines[frame % 4];
        place(l.AimDirection);
        tw.frame();
        SCOPED_TRACE("frame " + std::to_string(frame));
        SceneObject* rule = ruleChoice(l, tw.world());
        EXPECT_EQ(l.lockCandidate(), rule);
        chosen += rule != nullptr;
    }
    EXPECT_EQ(chosen, 24) << "the crowd always holds a target";
}

TEST(Launcher, LockIsLostWhenTheTargetLeavesAndRestartsOnAnother) {
    LockScene s;
    s.tw.seconds(2.1);
    ASSERT_EQ(s.l.target.get(), &s.inside);
    s.inside.transform().setPosition({0, 0, -50});  // behind
    s.tw.frame();
    EXPECT_EQ(s.l.target.get(), nullptr);
    s.inside.transform().setPosition({0, 0, 50});
    s.tw.seconds(1);
    EXPECT_EQ(s.l.target.get(), nullptr) << "a new lock takes the full time again";
    s.tw.seconds(1.1);
    EXPECT_EQ(s.l.target.get(), &s.inside);
    s.l.Seeker = false;
    s.tw.frame();
    EXPECT_EQ(s.l.target.get(), nullptr) << "lock-on off clears the lock";
}

TEST(Launcher, LockOnSkipsDestroyedTargets) {
    LockScene s;
    s.tw.seconds(2.1);
    ASSERT_EQ(s.l.target.get(), &s.inside);
    s.tw->destroy(s.inside);
    s.tw.frames(2);
    EXPECT_EQ(s.l.target.get(), nullptr);
}

TEST(Launcher, TorqueObjectSpinsAndTheSpinDiesAway) {
    test::TestWorld tw(0.05f);
    SceneObject& barrel = tw.object("barrel");
    auto& l = tw.add<TestLauncher>("gun");
    l.TorqueObject.reset(&barrel);
    l.TorqueSpeedAxis = {0, 0, 720};
    tw.frame();
    l.fire();
    tw.frame();
    float first = l.torqueTemp.z;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 720);
    EXPECT_NE(barrel.transform().localRotation(), math::identity());
    tw.seconds(3);
    EXPECT_EQ(l.torqueTemp, Vec3(0)) << "the spin decays to a stop";
    Quat still = barrel.transform().localRotation();
    tw.frames(3);
    EXPECT_EQ(barrel.transform().localRotation(), still);
}

}  // namespace
}  // namespace sb

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace sb {
namespace {

Asset<Sprite> solidSprite(const char* name) {
    std::string err;
    Asset<Sprite> a;
    a.path = name;
    a.ptr = Sprite::fromPixels(1, 1, {255, 255, 255, 255}, err);
    return a;
}

// A lock scene seen through a main camera on an 800x480 screen, with the launcher's two marker
// pictures; canvases are the test's own.
struct MarkerScene : LockScene {
    MarkerScene() {
        Input::of(tw.world()).setScreenSize(800, 480);
        SceneObject& cam = tw.object("Main Camera");
        cam.setTag("MainCamera");
        cam.add<Camera>();
        l.TargetLockOnTexture = solidSprite("lockon");
        l.TargetLockedTexture = solidSprite("locked");
    }
};

TEST(Launcher, LockMarkersFollowTheCandidateAndShowTheLock) {
    MarkerScene s;
    s.tw.object("Canvas").add<Canvas>();
    s.inside.transform().setPosition({0, 0, 100});  // dead ahead: the middle of the screen
    s.tw.frame();
    SceneObject* m = s.l.lockMarker();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->activeSelf());
    EXPECT_EQ(m->component<Image>()->sprite.path, "lockon");
    EXPECT_NEAR(m->transform().localPosition().x, 0, 0.5f);
    EXPECT_NEAR(m->transform().localPosition().y, 0, 0.5f);
    auto corners = UiSystem::of(s.tw.world()).screenCorners(s.tw.world(), *m);
    ASSERT_TRUE(corners);
    Vec2 mid = ((*corners)[0] + (*corners)[2]) * 0.5f;
    EXPECT_NEAR(mid.x, 400, 1);
    EXPECT_NEAR(mid.y, 240, 1);

    // Off to the right and up: the marker moves that way on screen.
    s.inside.transform().setPosition({30, 20, 100});
    s.tw.frame();
    EXPECT_GT(m->transform().localPosition().x, 10);
    EXPECT_GT(m->transform().localPosition().y, 5);
    s.tw.seconds(2.1);
    ASSERT_EQ(s.l.target.get(), &s.inside);
    EXPECT_EQ(m->component<Image>()->sprite.path, "locked");

    s.l.ShowHUD = false;
    s.tw.frame();
    EXPECT_FALSE(m->activeSelf());
    s.l.ShowHUD = true;
    // Put down by its user (another weapon in hand): no marker, and none again once held.
    s.l.inHand = false;
    s.tw.frame();
    EXPECT_FALSE(m->activeSelf());
    s.l.inHand = true;
    s.tw.frame();
    EXPECT_TRUE(m->activeSelf());
    // Lifted off the target's own position (a car's sits on the road): higher on screen.
    s.inside.transform().setPosition({0, 0, 100});
    s.tw.frame();
    const float onPosition = m->transform().localPosition().y;
    s.l.MarkerLift = 5;
    s.tw.frame();
    EXPECT_GT(m->transform().localPosition().y, onPosition + 5);
    s.inside.transform().setPosition({0, 0, -100});  // no candidate any more
    s.tw.frame();
    EXPECT_FALSE(m->activeSelf());
    Ref<SceneObject> marker(m);
    s.tw->destroy(s.l.object());
    s.tw.frame();
    EXPECT_FALSE(marker) << "the marker goes with its launcher";
}

// The marker belongs to the world behind the HUD: the HUD's buttons, and whatever canvas lies
// over the game (ads, the save notice), must draw over it, not the other way round.
TEST(Launcher, TheLockMarkerDrawsUnderTheHudAndEveryOverlay) {
    MarkerScene s;
    SceneObject& hud = s.tw.object("Canvas");
    hud.add<Canvas>();
    SceneObject& fire = s.tw.object("Fire", &hud);
    fire.add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(200));
    fire.add<Image>();
    SceneObject& overlay = s.tw.object("Overlay");
    overlay.add<Canvas>().sortingOrder = 100;
    s.inside.transform().setPosition({0, 0, 100});
    s.tw.frame();
    SceneObject* m = s.l.lockMarker();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->transform().parent(), &hud.transform()) << "the lowest canvas, not the overlay";
    EXPECT_EQ(m->transform().siblingIndex(), 0);
    EXPECT_EQ(fire.transform().siblingIndex(), 1);

    // The HUD canvas goes away and comes back (a dialog swapped in): the marker moves to the
    // canvas that is lowest now, again in front of what is there.
    hud.setActive(false);
    SceneObject& other = s.tw.object("Other");
    other.add<Canvas>().sortingOrder = 10;
    s.tw.object("Button", &other).add<UiRect>();
    s.tw.frame();
    ASSERT_EQ(m->transform().parent(), &other.transform());
    EXPECT_EQ(m->transform().siblingIndex(), 0);
}

}  // namespace
}  // namespace sb

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace sb {
namespace {

Asset<AudioClip> tone(const char* name, int frames) {
    std::string err;
    Asset<AudioClip> a;
    a.path = name;
    a.ptr =
        AudioClip::fromSamples(8000, 1, std::vector<float>(static_cast<size_t>(frames), 0.1f), err);
    return a;
}

TEST(Launcher, ReloadPlaysItsTwoSoundsOnTheLaunchersOwnSource) {
    test::TestWorld tw(0.1f);
    AudioMixer::of(tw.world()).useManualMixing();
    SceneObject& gun = tw.object("gun");
    auto& src = gun.add<AudioSource>();
    auto& l = gun.add<TestLauncher>();
    l.SoundReloading = tone("reloading", 80000);
    l.SoundReloaded = tone("reloaded", 80000);
    l.Ammo = 0;
    tw.frame();
    EXPECT_EQ(l.audio.get(), &src) << "taken from its own object on first run";
    auto oneShots = [&] {
        int n = 0;
        for (const auto& v : AudioMixer::of(tw.world()).voices())
            n += v.oneShot && v.owner == src.sourceId();
        return n;
    };
    EXPECT_EQ(oneShots(), 1) << "reloading";
    tw.seconds(1.1);
    EXPECT_EQ(l.Ammo, 10);
    EXPECT_EQ(oneShots(), 2) << "reloaded, beside the first one still playing";
}

TEST(Launcher, WithoutAnAudioSourceReloadIsSilentButWorks) {
    test::TestWorld tw(0.1f);
    auto& l = tw.add<TestLauncher>("gun");
    l.SoundReloading = tone("reloading", 100);
    l.Ammo = 0;
    tw.seconds(1.2);
    EXPECT_EQ(l.audio.get(), nullptr);
    EXPECT_EQ(l.Ammo, 10);
}

}  // namespace
}  // namespace sb
