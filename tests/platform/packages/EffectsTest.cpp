// Particle effects: they play, draw their particles as billboards, and remove themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/packages/effects/ParticleEffect.h"
#include "platform/packages/effects/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// The two life bounds are equal, so the ten burst particles die together about 0.5 s in. The
// checks fall at roughly 0.35 s (one frame of 0.05 plus 0.3) and 0.75 s, on either side of that
// moment.
TEST(Effects, ASystemRemovesItsObjectOnceItHasPlayed) {
    test::TestWorld tw(0.05f);
    auto& ps = tw.add<ParticleSystem>("sparks");
    ps.burst = 10;
    ps.lifeMin = ps.lifeMax = 0.5f;
    // The Ref reads false once the object is gone. ps is a plain reference into that object, so
    // after the removal the test may look at obj alone.
    Ref<SceneObject> obj(&ps.object());
    tw.frame();
    EXPECT_EQ(ps.particles().size(), 10u);
    EXPECT_EQ(ps.object().componentsBelow<MeshRenderer>().size(), 10u) << "one quad each";
    tw.seconds(0.3);
    EXPECT_TRUE(obj);
    tw.seconds(0.4);
    EXPECT_FALSE(obj) << "gone once every particle has died";
}

TEST(Effects, ContinuousEmissionLastsItsDurationThenEnds) {
    test::TestWorld tw(0.05f);
    auto& ps = tw.add<ParticleSystem>("smoke");
    ps.burst = 0;
    ps.rate = 20;
    ps.duration = 1.0f;
    ps.lifeMin = ps.lifeMax = 0.5f;
    Ref<SceneObject> obj(&ps.object());
    tw.seconds(0.5);
    EXPECT_GT(ps.particles().size(), 5u);
    tw.seconds(0.6);
    EXPECT_TRUE(obj) << "the last particles are still alive";
    tw.seconds(0.6);
    EXPECT_FALSE(obj);
}

// The children's particles live 0.3 s and 1.0 s, so one child is left at 0.5 s and none at 1.2 s.
// The root has no system of its own and must outlast the shorter child.
TEST(Effects, AnEffectRootGoesWhenAllItsSystemsHavePlayed) {
    test::TestWorld tw(0.05f);
    SceneObject& root = tw.object("explosion");
    root.add<ParticleEffect>();
    auto& fire = tw.object("fireball", &root).add<ParticleSystem>();
    fire.lifeMin = fire.lifeMax = 0.3f;
    auto& smoke = tw.object("smoke", &root).add<ParticleSystem>();
    smoke.lifeMin = smoke.lifeMax = 1.0f;
    Ref<SceneObject> r(&root);
    tw.seconds(0.5);
    EXPECT_TRUE(r);
    EXPECT_EQ(root.transform().childCount(), 1) << "the fireball has gone, the smoke lingers";
    tw.seconds(0.7);
    EXPECT_FALSE(r);
}

TEST(Effects, AnEffectThatNeverEndsIsCutAtItsMaxLifeTime) {
    test::TestWorld tw(0.1f);
    SceneObject& root = tw.object("fire");
    // The flames would emit for 100 s, so being gone by 2.2 s has to come from this 2 s limit.
    root.add<ParticleEffect>().maxLifeTime = 2;
    auto& ps = tw.object("flames", &root).add<ParticleSystem>();
    ps.rate = 10;
    ps.duration = 100;
    Ref<SceneObject> r(&root);
    tw.seconds(1.5);
    EXPECT_TRUE(r);
    tw.seconds(0.7);
    EXPECT_FALSE(r);
}

TEST(Effects, SpentParticlesAreHiddenWithoutShowingOrHidingAnyObject) {
    test::TestWorld tw(0.05f);
    auto& camera = tw.add<Camera>("Main Camera");
    camera.object().setTag("MainCamera");
    auto& ps = tw.add<ParticleSystem>("p");
    ps.transform().setPosition(Vec3(0, 0, 10));
    ps.burst = 6;
    ps.rate = 10;
    ps.duration = 0.3f;
    ps.lifeMin = 0.2f;
    ps.lifeMax = 1.2f;
    ps.speedMin = ps.speedMax = 0;
    // The loop reads ps long after its last particle has died, so the object must not remove
    // itself here.
    ps.destroyWhenDone = false;
    RenderQueue queue;
    size_t mostAlive = 0;
    std::vector<uint64_t> stamps;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        tw.frame();
        mostAlive = std::max(mostAlive, ps.particles().size());
        stamps.push_back(tw.world().activationStamp());
        queue.build(tw.world(), 320, 180);
        EXPECT_EQ(queue.instances().size(), ps.particles().size()) << "one quad a live particle";
    }
    EXPECT_TRUE(ps.finished());
    EXPECT_EQ(ps.transform().childCount(), static_cast<int>(mostAlive))
        << "a spent billboard is taken again by the next particle";
    // Billboards were made while the count of live particles rose to its peak; their dying off
    // (most of the frames) leaves the objects as they are.
    const auto moved = std::adjacent_find(stamps.rbegin(), stamps.rend(), std::not_equal_to<>());
    // Walking back from the newest stamp, moved stops at the last one equal to it before a change.
    // Stamps 7, 9, 9, 9 give 2: two frames passed since the frame that brought the 9.
    const auto still = static_cast<int>(moved - stamps.rbegin());
    // Births end about 0.3 s in, some six or seven frames of 0.05 s, which leaves over 30 of the
    // 40 frames quiet; 25 keeps a margin.
    EXPECT_GE(still, 25) << "frames since the last object was made, shown or hidden";
}

TEST(Effects, ParticlesFadeAndGrowOverTheirLife) {
    test::TestWorld tw(0.05f);
    auto& ps = tw.add<ParticleSystem>("p");
    ps.burst = 1;
    ps.speedMin = ps.speedMax = 0;
    ps.lifeMin = ps.lifeMax = 1;
    ps.startSize = 1;
    ps.endSize = 3;
    ps.startColor = {1, 1, 1, 1};
    ps.endColor = {0, 0, 0, 0};
    tw.frame();
    tw.seconds(0.5);
    ASSERT_EQ(ps.particles().size(), 1u);
    const Particle& p = ps.particles()[0];
    // One frame plus 0.5 s puts the particle at age 0.55 of a life of 1: alpha has gone from 1 to
    // 0.45, and the size factor from 1 towards 3 has reached 1 + 2 * 0.55 = 2.1.
    EXPECT_NEAR(ps.colorOf(p).w, 0.45f, 0.1f);
    // Dividing by the particle's own size leaves just the growth factor.
    EXPECT_NEAR(ps.sizeOf(p) / p.size, 2.1f, 0.15f);
    auto* mr = ps.object().componentBelow<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, PrimitiveMesh::Quad);
    EXPECT_NEAR(mr->color().w, ps.colorOf(p).w, 1e-5f);
}

}  // namespace
}  // namespace sb

#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"

namespace sb {
namespace {

// The effect templates in content: each builds, plays and removes itself.
TEST(Effects, ContentTemplatesPlayAndRemoveThemselves) {
    // The content root is static state shared with other tests, so the one found here is put back
    // at the end.
    auto before = Assets::contentRoot();
    Assets::setContentRoots(test::contentRoots());
    struct Case {
        const char* path;
        int systems;
        double within;  // seconds it may take at most
    };
    const Case cases[] = {
        {"prefabs/effects/explosion.json", 5, 6.0},
        {"prefabs/effects/muzzle_flash.json", 1, 1.0},
        {"prefabs/effects/impact_sparks.json", 1, 1.0},
    };
    for (const auto& c : cases) {
        test::TestWorld tw(0.05f);
        std::string err;
        auto prefab = Assets::load<Prefab>(c.path, err);
        ASSERT_TRUE(prefab) << c.path << ": " << err;
        SceneObject* fx = instantiate(tw.world(), prefab, {0, 1, 0}, math::identity());
        ASSERT_TRUE(fx) << c.path;
        // Counted before the first frame, while no system has had a chance to finish and remove
        // itself.
        EXPECT_EQ(static_cast<int>(fx->componentsBelow<ParticleSystem>().size()), c.systems);
        Ref<SceneObject> ref(fx);
        tw.frames(2);
        EXPECT_TRUE(ref) << c.path << " plays for a while";
        EXPECT_GT(fx->componentsBelow<MeshRenderer>().size(), 0u) << c.path << " draws";
        tw.seconds(c.within);
        EXPECT_FALSE(ref) << c.path << " is gone once played";
        // The message is built when the check fails, so front() is not called on an empty log.
        EXPECT_TRUE(tw.log().lines().empty()) << c.path << ": " << tw.log().lines().front();
    }
    Assets::setContentRoot(before);
}

// An explosion seen from the follow camera tens of metres away must read as one: half a second
// in, its fire and smoke cover several metres, and its debris has flown well clear of the car.
TEST(Effects, ExplosionIsLargeEnoughToReadFromAfar) {
    auto before = Assets::contentRoot();
    Assets::setContentRoots(test::contentRoots());
    test::TestWorld tw(0.02f);
    std::string err;
    auto prefab = Assets::load<Prefab>("prefabs/effects/explosion.json", err);
    ASSERT_TRUE(prefab) << err;
    SceneObject* fx = instantiate(tw.world(), prefab, {0, 1, 0}, math::identity());
    ASSERT_TRUE(fx);
    tw.seconds(0.5);
    float largest = 0, reach = 0;
    int fire = 0, smoke = 0, debris = 0;
    for (ParticleSystem* ps : fx->componentsBelow<ParticleSystem>()) {
        const std::string& name = ps->object().name();
        for (const Particle& p : ps->particles()) {
            // Additive systems are left out, so a wide glow cannot stand in for the smoke's size.
            if (!ps->additive) largest = std::max(largest, ps->sizeOf(p));
            reach = std::max(reach, math::length(p.position - Vec3(0, 1, 0)));
            // The counts go by the names of the template's child objects; renaming one there
            // leaves its count at zero.
            fire += name == "fireball";
            smoke += name == "smoke";
            debris += name == "debris";
        }
    }
    EXPECT_GT(fire, 10) << "a fireball";
    EXPECT_GT(smoke, 10) << "smoke";
    EXPECT_GT(debris, 10) << "debris";
    EXPECT_GE(largest, 6.0f) << "smoke puffs metres across";
    EXPECT_GE(reach, 5.0f) << "debris thrown clear of the car";
    Assets::setContentRoot(before);
}

}  // namespace
}  // namespace sb
