// Lookups by tag and by component type answer from indexes that are rebuilt only when the
// tree changed. Each case makes a lookup first (so an index exists), changes the world one
// way, and checks the next lookup sees the change, in load order, as a fresh walk would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

struct Marker : Behaviour {};
struct SpecialMarker : Marker {};
struct Other : Behaviour {};
// Reached through a second base: the component's address is not the interface's.
struct Scored {
    virtual ~Scored() = default;
    int score = 0;
};
struct ScoredMarker : Marker, Scored {};

std::vector<std::string> names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> out;
    for (SceneObject* o : objects)
        out.push_back(o->name());
    return out;
}

template <class T>
std::vector<std::string> namesOf(const std::vector<T*>& components) {
    std::vector<std::string> out;
    for (T* c : components)
        out.push_back(c->object().name());
    return out;
}

// Three tagged roots a, b, c (b with a tagged child b1), each with a Marker, looked up once.
struct Tagged {
    test::TestWorld tw;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    SceneObject* b1 = nullptr;
    SceneObject* c = nullptr;
    Tagged() {
        a = &tw.object("a");
        b = &tw.object("b");
        b1 = &tw.object("b1", b);
        c = &tw.object("c");
        for (SceneObject* o : {a, b, b1, c}) {
            o->setTag("Car");
            o->add<Marker>();
        }
        EXPECT_EQ(names(tw->findAllWithTag("Car")),
                  (std::vector<std::string>{"a", "b", "b1", "c"}));
        EXPECT_EQ(namesOf(tw->findComponents<Marker>()),
                  (std::vector<std::string>{"a", "b", "b1", "c"}));
    }
};

TEST(LookupIndex, LookupsFollowEveryChangeOfTheTree) {
    struct Case {
        const char* what;
        std::function<void(Tagged&)> change;
        std::vector<std::string> tagged;   // findAllWithTag("Car")
        std::vector<std::string> markers;  // findComponents<Marker>()
    };
    const std::vector<Case> cases = {
        {"a new tagged object comes last",
         [](Tagged& t) {
             SceneObject& d = t.tw.object("d");
             d.setTag("Car");
             d.add<Marker>();
         },
         {"a", "b", "b1", "c", "d"},
         {"a", "b", "b1", "c", "d"}},
        {"a new child comes in its parent's place",
         [](Tagged& t) {
             SceneObject& a1 = t.tw.object("a1", t.a);
             a1.setTag("Car");
             a1.add<Marker>();
         },
         {"a", "a1", "b", "b1", "c"},
         {"a", "a1", "b", "b1", "c"}},
        {"a changed tag leaves and joins",
         [](Tagged& t) {
             t.b->setTag("Untagged");
             SceneObject& e = t.tw.object("e", t.a);
             e.setTag("Car");
         },
         {"a", "e", "b1", "c"},
         {"a", "b", "b1", "c"}},
        {"reparenting moves the object in load order",
         [](Tagged& t) { t.a->transform().setParent(&t.c->transform()); },
         {"b", "b1", "c", "a"},
         {"b", "b1", "c", "a"}},
        {"an inactive subtree is left out",
         [](Tagged& t) { t.b->setActive(false); },
         {"a", "c"},
         {"a", "c"}},
        {"a subtree switched off and on again between lookups is back in its place",
         [](Tagged& t) {
             t.b->setActive(false);
             EXPECT_EQ(names(t.tw->findAllWithTag("Car")), (std::vector<std::string>{"a", "c"}));
             t.b->setActive(true);
         },
         {"a", "b", "b1", "c"},
         {"a", "b", "b1", "c"}},
        {"a destroyed object is gone in its frame already",
         [](Tagged& t) { t.tw->destroy(*t.b); },
         {"a", "c"},
         {"a", "c"}},
        {"a destroyed component is gone, its object stays",
         [](Tagged& t) {
             t.tw->destroy(*t.c->component<Marker>());
             t.tw.frame();
         },
         {"a", "b", "b1", "c"},
         {"a", "b", "b1"}},
        {"a component added later joins, derived types count",
         [](Tagged& t) { t.b1->add<SpecialMarker>(); },
         {"a", "b", "b1", "c"},
         {"a", "b", "b1", "b1", "c"}},
        {"components of other classes between lookups hide no later one of the type",
         [](Tagged& t) {
             t.a->add<Other>();
             EXPECT_EQ(t.tw->findComponents<Marker>().size(), 4u);
             EXPECT_EQ(t.tw->findComponents<Other>().size(), 1u);
             t.tw.object("d", t.b).add<Marker>();
             t.c->add<Other>();
         },
         {"a", "b", "b1", "c"},
         {"a", "b", "b1", "d", "c"}},
        {"a freed object's place taken by new components of both classes",
         [](Tagged& t) {
             EXPECT_EQ(t.tw->findComponents<Other>().size(), 0u);
             t.tw->destroy(*t.b);
             t.tw.frame();  // b and b1 are freed: their memory goes to what comes next
             EXPECT_EQ(t.tw->findComponents<Other>().size(), 0u);
             t.tw.object("x").add<Other>();
             t.tw.object("y").add<Marker>();
         },
         {"a", "c"},
         {"a", "c", "y"}},
        {"a component of a class the index never met joins in its place",
         [](Tagged& t) {
             struct LateMarker : Marker {};
             t.tw.object("late", t.a).add<LateMarker>();
         },
         {"a", "b", "b1", "c"},
         {"a", "late", "b", "b1", "c"}},
        {"a class the index never met, its latest component gone and an earlier one kept",
         [](Tagged& t) {
             struct LateMarker : Marker {};
             t.tw.object("x").add<LateMarker>();
             t.tw->destroy(t.tw.object("y").add<LateMarker>());
             t.tw.frame();
         },
         {"a", "b", "b1", "c"},
         {"a", "b", "b1", "c", "x"}},
        {"kept objects come after the loaded scenes",
         [](Tagged& t) { t.tw->keepAcrossLoads(*t.a); },
         {"b", "b1", "c", "a"},
         {"b", "b1", "c", "a"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Tagged t;
        k.change(t);
        EXPECT_EQ(names(t.tw->findAllWithTag("Car")), k.tagged);
        // Into a list kept from an earlier frame: what was in it goes first.
        std::vector<SceneObject*> kept(5, nullptr);
        t.tw->findAllWithTag("Car", kept);
        ASSERT_EQ(kept.size(), k.tagged.size());
        EXPECT_EQ(names(kept), k.tagged);
        EXPECT_EQ(namesOf(t.tw->findComponents<Marker>()), k.markers);
        SceneObject* first = t.tw->findWithTag("Car");
        EXPECT_EQ(first ? first->name() : "", k.tagged.empty() ? "" : k.tagged.front());
        Marker* m = t.tw->findComponent<Marker>();
        EXPECT_EQ(m ? m->object().name() : "", k.markers.empty() ? "" : k.markers.front());
    }
}

TEST(LookupIndex, FreedObjectsAndUnloadedScenesLeaveNoStaleEntries) {
    Tagged t;
    auto& tw = t.tw;
    tw->destroy(*t.b);
    tw.frame();  // b and b1 are freed here
    EXPECT_EQ(names(tw->findAllWithTag("Car")), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(tw->findComponents<Other>().size(), 0u);

    Scene& second = tw->createScene("Second", 1);
    tw->startScene(second);
    SceneObject& z = tw->createObjectIn(second, "z");
    z.setTag("Car");
    z.add<Other>();
    EXPECT_EQ(names(tw->findAllWithTag("Car")), (std::vector<std::string>{"a", "c", "z"}));
    EXPECT_EQ(namesOf(tw->findComponents<Other>()), (std::vector<std::string>{"z"}));

    tw->unloadScene(tw.scene());
    EXPECT_EQ(names(tw->findAllWithTag("Car")), (std::vector<std::string>{"z"}));
    EXPECT_EQ(namesOf(tw->findComponents<Marker>()), (std::vector<std::string>{}));
    EXPECT_EQ(tw->findWithTag("Truck"), nullptr);
}

TEST(LookupIndex, InactiveLookupsAndTheDefaultTagStillWork) {
    Tagged t;
    auto& tw = t.tw;
    t.b->setActive(false);
    EXPECT_EQ(namesOf(tw->findComponents<Marker>(true)),
              (std::vector<std::string>{"a", "b", "b1", "c"}));
    EXPECT_EQ(tw->findComponent<Marker>(true)->object().name(), "a");
    SceneObject& plain = tw.object("plain");
    EXPECT_EQ(names(tw->findAllWithTag("Untagged")), (std::vector<std::string>{"plain"}));
    std::vector<SceneObject*> kept(3, nullptr);
    tw->findAllWithTag("Untagged", kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], &plain);
    EXPECT_EQ(tw->findWithTag("Untagged"), &plain);
}

TEST(LookupIndex, LookupsThroughASecondBaseGiveTheInterfaceOfEachComponent) {
    test::TestWorld tw;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = tw.object("s" + std::to_string(i));
        o.add<ScoredMarker>().score = 10 + i;
        tw.object("m" + std::to_string(i)).add<SpecialMarker>();
    }
    auto scores = [&] {
        std::vector<int> out;
        for (Scored* s : tw->findComponents<Scored>())
            out.push_back(s->score);
        return out;
    };
    EXPECT_EQ(scores(), (std::vector<int>{10, 11, 12}));
    // A later rebuild meets the same classes again, and a new one.
    tw.object("late").add<ScoredMarker>().score = 20;
    tw.object("other").add<Other>();
    EXPECT_EQ(scores(), (std::vector<int>{10, 11, 12, 20}));
    EXPECT_EQ(namesOf(tw->findComponents<Marker>()),
              (std::vector<std::string>{"s0", "m0", "s1", "m1", "s2", "m2", "late"}));
    EXPECT_EQ(namesOf(tw->findComponents<Other>()), (std::vector<std::string>{"other"}));

    // An object's own lookup the same way, asked twice: the second answer comes from what the
    // first one learned of each class, and must be the same.
    SceneObject& both = tw.object("both");
    both.add<Other>();
    both.add<ScoredMarker>().score = 7;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Scored* s = both.component<Scored>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->score, 7);
        EXPECT_EQ(both.component<SpecialMarker>(), nullptr);
        EXPECT_EQ(both.components<Marker>().size(), 1u);
        EXPECT_EQ(tw.object("plain" + std::to_string(pass)).component<Scored>(), nullptr);
    }
}

// Forty classes, every other one a Scored through a second base, asked for in turn and over
// again: more classes than the cast keeps at hand, so they push each other out of its recent
// slots, and each answer must still be what dynamic_cast gives.
template <int N>
struct Plain : Behaviour {};
template <int N>
struct Interfaced : Behaviour, Scored {};

template <int... N>
void addMany(SceneObject& o, std::integer_sequence<int, N...>) {
    (o.add<std::conditional_t<N % 2 == 0, Plain<N>, Interfaced<N>>>(), ...);
}

TEST(LookupIndex, CastsOfManyClassesAskedInTurnAnswerAsDynamicCast) {
    test::TestWorld tw;
    SceneObject& o = tw.object("many");
    addMany(o, std::make_integer_sequence<int, 40>());
    const auto& all = o.allComponents();
    ASSERT_EQ(all.size(), 40u);
    for (int round = 0; round < 3; ++round) {
        for (size_t k = 0; k < all.size(); ++k) {
            // A stride through the list, so the order differs from one round to the next.
            Component& c = *all[(k * (2 * round + 7)) % all.size()];
            SCOPED_TRACE(c.describe());
            EXPECT_EQ(componentAs<Scored>(c), dynamic_cast<Scored*>(&c));
            EXPECT_EQ(componentAs<Behaviour>(c), dynamic_cast<Behaviour*>(&c));
        }
    }
}

}  // namespace
}  // namespace sb
