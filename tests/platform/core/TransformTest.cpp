// World poses are worked out on demand and kept until something above changes, and every move
// tells what is below that it moved (the physics takes moved colliders over by that flag).
// These cases read and clear parts of a hierarchy in orders that leave some of it cached and
// some of it stale, then check what the next read and the next flag say.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

void expectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// root -> a -> b -> c, plus a second child d of a; every one 1 m along x from its parent.
struct Chain {
    test::TestWorld tw;
    SceneObject& root = tw.object("root");
    SceneObject& a = tw.object("a", &root);
    SceneObject& b = tw.object("b", &a);
    SceneObject& c = tw.object("c", &b);
    SceneObject& d = tw.object("d", &a);
    std::vector<Transform*> all{&root.transform(), &a.transform(), &b.transform(), &c.transform(),
                                &d.transform()};

    Chain() {
        for (SceneObject* o : {&a, &b, &c, &d})
            o->transform().setLocalPosition(Vec3(1, 0, 0));
    }
    void clearAll() {
        for (Transform* t : all) {
            (void)t->position();
            t->clearChanged();
        }
    }
};

TEST(Transform, WorldPoseFollowsEveryMoveAboveWhateverWasReadBefore) {
    Chain h;
    expectNear(h.c.transform().position(), Vec3(3, 0, 0), "built");
    h.root.transform().setPosition(Vec3(0, 5, 0));
    expectNear(h.a.transform().position(), Vec3(1, 5, 0), "a after the root moved");
    // b and c were not read since: the root moving again still reaches them.
    h.root.transform().setPosition(Vec3(0, 7, 0));
    expectNear(h.c.transform().position(), Vec3(3, 7, 0), "c two moves later");
    h.root.transform().setEulerAngles(Vec3(0, 90, 0));  // +x turns to -z
    h.b.transform().setLocalPosition(Vec3(2, 0, 0));
    expectNear(h.c.transform().position(), Vec3(0, 7, -4), "turned root, b further out");
    expectNear(h.d.transform().position(), Vec3(0, 7, -2), "d beside b");
    h.a.transform().setLocalScale(Vec3(2));
    expectNear(h.c.transform().position(), Vec3(0, 7, -7), "a scaled");
    h.c.transform().setParent(&h.d.transform(), false);
    expectNear(h.c.transform().position(), Vec3(0, 7, -5), "c moved under d");
    h.root.transform().setPosition(Vec3(0));
    expectNear(h.c.transform().position(), Vec3(0, 0, -5), "c under d after the root moved");
}

TEST(Transform, AMoveMarksEverythingBelowAsMovedEvenWhatThePhysicsTookOverMeanwhile) {
    struct Case {
        const char* name;
        int cleared;  // which transform's flag is cleared between two moves of `moved`
        int moved;
    };
    // Indices into Chain::all: 0 root, 1 a, 2 b, 3 c, 4 d.
    const Case cases[] = {
        {"c cleared, root moved", 3, 0}, {"b cleared, root moved", 2, 0},
        {"c cleared, a moved", 3, 1},    {"d cleared, a moved", 4, 1},
        {"a cleared, root moved", 1, 0}, {"c cleared, b moved", 3, 2},
        {"b read, root moved", 2, 0},    {"d read, root moved", 4, 0},
        {"c read, a moved", 3, 1},       {"a read, root moved", 1, 0},
    };
    for (const Case& k : cases) {
        const bool read = std::string_view(k.name).find("read") != std::string_view::npos;
        Chain h;
        h.clearAll();
        Transform& moved = *h.all[k.moved];
        // Moved twice with nothing read between: the second move finds everything below
        // already marked.
        moved.setLocalPosition(moved.localPosition() + Vec3(0, 1, 0));
        // Moved a third time with one flag cleared or one pose read between: the move reaches
        // that one again, and what lies on the way to it.
        for (int i = 0; i < 2; ++i) {
            if (read)
                (void)h.all[k.cleared]->position();
            else
                h.all[k.cleared]->clearChanged();
            moved.setLocalPosition(moved.localPosition() + Vec3(0, 1, 0));
        }
        for (Transform* t : h.all) {
            const bool below = t->isChildOf(moved);
            EXPECT_EQ(t->hasChanged(), below) << k.name << ": " << t->object().name();
            const float depth = static_cast<float>(t == &h.root.transform() ? 0
                                                   : t == &h.a.transform()  ? 1
                                                   : t == &h.b.transform()  ? 2
                                                   : t == &h.c.transform()  ? 3
                                                                            : 2);
            const float lift = (below || t == &moved) ? 3.0f : 0.0f;
            expectNear(t->position(), Vec3(depth, lift, 0), k.name);
        }
    }
}

TEST(Transform, OwnMoveCountsOnlyWhatTheTransformItselfWasGiven) {
    Chain h;
    Transform& b = h.b.transform();
    struct Step {
        const char* name;
        void (*act)(Chain&);
        bool own;    // b's own move count goes up
        bool scale;  // and its scale count
    };
    const Step steps[] = {
        {"the root moved", [](Chain& c) { c.root.transform().setPosition(Vec3(4, 0, 0)); }, false,
         false},
        {"a scaled", [](Chain& c) { c.a.transform().setLocalScale(Vec3(2)); }, false, false},
        {"b moved", [](Chain& c) { c.b.transform().setLocalPosition(Vec3(0, 1, 0)); }, true, false},
        {"b turned", [](Chain& c) { c.b.transform().setLocalEulerAngles(Vec3(0, 30, 0)); }, true,
         false},
        {"b placed in the world",
         [](Chain& c) { c.b.transform().setPositionAndRotation(Vec3(1), Quat(1, 0, 0, 0)); }, true,
         false},
        {"b scaled", [](Chain& c) { c.b.transform().setLocalScale(Vec3(3)); }, true, true},
        {"b moved under d", [](Chain& c) { c.b.transform().setParent(&c.d.transform()); }, true,
         true},
        {"c moved", [](Chain& c) { c.c.transform().setLocalPosition(Vec3(5, 0, 0)); }, false,
         false},
    };
    for (const Step& s : steps) {
        const uint32_t own = b.ownMoveCount(), scale = b.scaleMoveCount();
        s.act(h);
        EXPECT_EQ(b.ownMoveCount() != own, s.own) << s.name;
        EXPECT_EQ(b.scaleMoveCount() != scale, s.scale) << s.name;
    }
}

TEST(Transform, APoseFromTheSimulationKeepsItsOwnFlagAndMarksWhatIsBelow) {
    Chain h;
    h.clearAll();
    h.a.transform().setWorldPoseFromSimulation(Vec3(0, 2, 0), Quat(1, 0, 0, 0));
    EXPECT_FALSE(h.a.transform().hasChanged());
    EXPECT_TRUE(h.b.transform().hasChanged());
    EXPECT_TRUE(h.c.transform().hasChanged());
    EXPECT_FALSE(h.root.transform().hasChanged());
    // The flag it kept does not hide a later move of the root from what is below.
    h.b.transform().clearChanged();
    h.c.transform().clearChanged();
    h.root.transform().setPosition(Vec3(1, 0, 0));
    for (Transform* t : h.all)
        EXPECT_TRUE(t->hasChanged()) << t->object().name();
    expectNear(h.c.transform().position(), Vec3(3, 2, 0), "c below the simulated pose");
}

TEST(Transform, AWatchIsListedOnceAtTheFirstChangeAfterEachClear) {
    Chain h;
    h.clearAll();
    std::vector<TransformWatch*> changes;
    TransformWatch wb, wc;
    wb.changes = wc.changes = &changes;
    h.b.transform().setWatch(&wb);
    h.c.transform().setWatch(&wc);
    EXPECT_EQ(wb.transform, &h.b.transform());
    EXPECT_TRUE(changes.empty()) << "nothing changed yet";

    // Moves from above reach the watched ones below, each listed once however often it moves.
    h.root.transform().setPosition(Vec3(0, 1, 0));
    h.a.transform().setPosition(Vec3(0, 2, 0));
    h.c.transform().setLocalPosition(Vec3(2, 0, 0));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], &wb);
    EXPECT_EQ(changes[1], &wc);

    // Read back but not cleared: still changed, so not listed again.
    changes.clear();
    wb.listed = wc.listed = false;
    h.b.transform().clearChanged();
    h.root.transform().setPosition(Vec3(0, 3, 0));
    ASSERT_EQ(changes.size(), 1u) << "only b was cleared";
    EXPECT_EQ(changes[0], &wb);

    // Watching something that changed already lists it at once; a stopped watch hears nothing.
    std::vector<TransformWatch*> other;
    TransformWatch wd;
    wd.changes = &other;
    h.d.transform().setWatch(&wd);
    EXPECT_EQ(other.size(), 1u);
    h.c.transform().setWatch(nullptr);
    wc.listed = false;
    h.c.transform().clearChanged();
    h.c.transform().setLocalPosition(Vec3(3, 0, 0));
    EXPECT_EQ(changes.size(), 1u);
}

TEST(Transform, AWatchKnowsWhenItsTransformIsGone) {
    TransformWatch w;
    std::vector<TransformWatch*> changes;
    w.changes = &changes;
    {
        test::TestWorld tw;
        tw.object("gone").transform().setWatch(&w);
        EXPECT_NE(w.transform, nullptr);
    }
    EXPECT_EQ(w.transform, nullptr);
}

// The world matrix, rotation and inverse against the plain product of every local pose up the
// chain, through steps that switch links between adding nothing and adding a pose (the
// shortcuts taken for links that add nothing must let go as soon as one adds something).
TEST(Transform, WorldPoseIsTheProductOfTheLocalPosesThroughEveryKindOfLink) {
    test::TestWorld tw;
    SceneObject& root = tw.object("root");
    SceneObject& mid = tw.object("mid", &root);
    SceneObject& leaf = tw.object("leaf", &mid);
    const std::vector<Transform*> chain{&root.transform(), &mid.transform(), &leaf.transform()};
    auto reference = [&](size_t upTo, Mat4& m, Quat& q) {
        m = Mat4(1);
        q = Quat(1, 0, 0, 0);
        for (size_t i = 0; i <= upTo; ++i) {
            const Transform& t = *chain[i];
            m = m * glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                glm::scale(Mat4(1), t.localScale());
            q = glm::normalize(q * t.localRotation());
        }
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Quat turn = math::euler(Vec3(10, 70, -20));
    const std::vector<Step> steps = {
        {"all three add nothing", [] {}},
        {"the root moved and turned",
         [&] { root.transform().setPositionAndRotation(Vec3(3, 1, -2), turn); }},
        {"the middle scaled unevenly and mirrored",
         [&] { mid.transform().setLocalScale(Vec3(2, -0.5f, 1.5f)); }},
        {"the leaf offset and turned",
         [&] {
             leaf.transform().setLocalPositionAndRotation(Vec3(0, 2, 1),
                                                          math::euler(Vec3(0, -30, 45)));
         }},
        {"the middle's scale taken back", [&] { mid.transform().setLocalScale(Vec3(1)); }},
        {"the root back at the origin, unturned",
         [&] { root.transform().setPositionAndRotation(Vec3(0), Quat(1, 0, 0, 0)); }},
        {"the middle offset under a root that adds nothing",
         [&] { mid.transform().setLocalPosition(Vec3(-4, 0, 0)); }},
        {"the middle back to adding nothing", [&] { mid.transform().setLocalPosition(Vec3(0)); }},
        {"the root turned only", [&] { root.transform().setRotation(turn); }},
    };
    for (size_t s = 0; s < steps.size(); ++s) {
        SCOPED_TRACE(steps[s].name);
        steps[s].act();
        // Read in a different order each step: the rotation alone first, the leaf before its
        // parents, or top down.
        if (s % 3 == 0) (void)leaf.transform().rotation();
        if (s % 3 == 1) (void)leaf.transform().position();
        for (size_t i = 0; i < chain.size(); ++i) {
            const Transform& t = *chain[i];
            Mat4 want;
            Quat wantRotation;
            reference(i, want, wantRotation);
            const Mat4& got = t.localToWorld();
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    EXPECT_NEAR(got[c][r], want[c][r], 1e-5)
                        << t.object().name() << " " << c << "," << r;
            EXPECT_NEAR(std::fabs(glm::dot(t.rotation(), wantRotation)), 1.0f, 1e-5)
                << t.object().name();
            const Mat4 back = t.worldToLocal() * got;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    EXPECT_NEAR(back[c][r], c == r ? 1.0f : 0.0f, 1e-5) << t.object().name();
        }
        // A world pose given to the leaf is the one it then has, whatever the links above.
        const Vec3 target(5, -1, 2);
        const Quat facing = math::euler(Vec3(0, 120, 0));
        Transform& lt = leaf.transform();
        const Vec3 keptPosition = lt.localPosition();
        const Quat keptRotation = lt.localRotation();
        lt.setPositionAndRotation(target, facing);
        expectNear(lt.position(), target, "the leaf placed in the world");
        EXPECT_NEAR(std::fabs(glm::dot(lt.rotation(), facing)), 1.0f, 1e-5);
        expectNear(lt.inverseTransformPoint(target), Vec3(0), "the target in the leaf's space");
        lt.setLocalPositionAndRotation(keptPosition, keptRotation);
    }
}

// A parent scaled to zero along some axis has no inverse: a world position asked of a child
// moves it as far as the flattened parent allows (along the other axes) and keeps its local
// offset along the flattened ones; asking where a world point lies in the flattened parent
// gives 0 along those axes. Nothing comes out inf or NaN.
TEST(Transform, AChildOfAParentFlattenedToZeroScaleStaysFinite) {
    struct Case {
        const char* name;
        Vec3 scale;
        Quat turn;
        Vec3 wantLocal;     // the child's local position after setPosition(world)
        Vec3 wantInParent;  // inverseTransformPoint(world) of the parent
    };
    const Vec3 world(7, 5, -3);  // parent at (1, 2, 3): the point is (6, 3, -6) away
    const Quat none(1, 0, 0, 0);
    const std::vector<Case> cases = {
        {"flat along x", Vec3(0, 2, 1), none, Vec3(4, 1.5f, -6), Vec3(0, 1.5f, -6)},
        {"flat along y and z", Vec3(3, 0, 0), none, Vec3(2, 1, 2), Vec3(2, 0, 0)},
        {"flat everywhere", Vec3(0), none, Vec3(4, 1, 2), Vec3(0)},
        {"flat along x, turned a quarter about y", Vec3(0, 1, 1),
         math::angleAxis(90, Vec3(0, 1, 0)), Vec3(4, 3, 6), Vec3(0, 3, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        SceneObject& parent = tw.object("parent");
        SceneObject& child = tw.object("child", &parent);
        parent.transform().setPositionAndRotation(Vec3(1, 2, 3), c.turn);
        parent.transform().setLocalScale(c.scale);
        child.transform().setLocalPosition(Vec3(4, 1, 2));

        expectNear(parent.transform().inverseTransformPoint(world), c.wantInParent,
                   "the point in the parent");
        child.transform().setPosition(world);
        expectNear(child.transform().localPosition(), c.wantLocal, "the child's local position");
        const Mat4 back = parent.transform().worldToLocal();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_TRUE(std::isfinite(back[col][row])) << col << "," << row;
    }
    // Scaled back up, the child is where it was asked to be along every axis it could reach.
    test::TestWorld tw;
    SceneObject& parent = tw.object("parent");
    SceneObject& child = tw.object("child", &parent);
    parent.transform().setLocalScale(Vec3(0, 1, 1));
    child.transform().setLocalPosition(Vec3(4, 0, 0));
    child.transform().setPosition(Vec3(9, 5, 6));
    parent.transform().setLocalScale(Vec3(1));
    expectNear(child.transform().position(), Vec3(4, 5, 6), "the child scaled back up");
}

}  // namespace
}  // namespace sb
