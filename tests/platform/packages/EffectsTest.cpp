// Particle effects: they play, draw their particles as billboards, and remove themselves.
#include <gtest/gtest.h>

#include "platform/packages/effects/ParticleEffect.h"
#include "platform/packages/effects/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

TEST(Effects, ASystemRemovesItsObjectOnceItHasPlayed) {
    test::TestWorld tw(0.05f);
    auto& ps = tw.add<ParticleSystem>("sparks");
    ps.burst = 10;
    ps.lifeMin = ps.lifeMax = 0.5f;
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
    EXPECT_NEAR(ps.colorOf(p).w, 0.45f, 0.1f);
    EXPECT_NEAR(ps.sizeOf(p) / p.size, 2.1f, 0.15f);
    auto* mr = ps.object().componentBelow<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, PrimitiveMesh::Quad);
    EXPECT_NEAR(mr->color().w, ps.colorOf(p).w, 1e-5f);
}

}  // namespace
}  // namespace sb
