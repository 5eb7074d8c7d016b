/*
 * Checks how the weapon controller selects, positions and fires the player's weapons. The rig
 * gives it two forms, a list of launchers and the robot's weapon models. A test makes one form
 * current, then changes the weapon or fires. Firing moves the selected weapon onto the current
 * form's nozzle before its launcher is asked for a shot, and the launcher may still refuse for
 * lack of ammunition or because too little time has passed. The tests read the result from
 * launcher ammunition, spawned missiles, log lines and the models shown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/CombatRig.h"
#include "combat/WeaponLauncher.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

using namespace sb;

namespace {

// The player side the weapon controller works with: the robot and the car form, each with a
// model child carrying "rocketnozzle"; four weapons with launchers; the robot's four weapon
// models.
struct ControllerRig : CombatRig {
    SceneObject* robot = nullptr;
    SceneObject* car = nullptr;
    std::vector<SceneObject*> guns;
    std::vector<WeaponLauncher*> launchers;
    std::vector<SceneObject*> models;
    Image* button = nullptr;

    // The count changes only the weapons with launchers. Pictures and robot models stay at four,
    // so a test can make the list longer or shorter than the selection cycle.
    explicit ControllerRig(int weaponCount = 4) {
        robot = &form("robot", Vec3(0, 1, 0));
        car = &form("car", Vec3(5, 0, 0));
        car->setActive(false);
        player->players = {robot, car};
        for (int i = 0; i < weaponCount; ++i) {
            SceneObject& g = tw.object("weapon" + std::to_string(i));
            auto& l = g.add<WeaponLauncher>();
            // Each launcher has its own prefab, but every missile spawned is named "shot", so
            // shots() counts them all together. A test that needs to know which launcher fired
            // looks at its Ammo.
            l.Missile = prefabFrom("shot" + std::to_string(i), {{"name", "shot"}});
            l.Owner = &g;
            guns.push_back(&g);
            launchers.push_back(&l);
            weapons->WeaponLists.emplace_back(&g);
        }
        weapons->weaponsbuttons = &tw.object("weaponbutton");
        button = &weapons->weaponsbuttons->add<Image>();
        for (int i = 0; i < 4; ++i) {
            std::string error;
            Asset<Sprite> s;
            s.path = "sprites/weapon" + std::to_string(i) + ".png";
            s.ptr = Sprite::fromPixels(1, 1, {uint8_t(i), 0, 0, 255}, error);
            weapons->images.push_back(s);
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject& m = tw.object("model" + std::to_string(i), robot);
            // Model 0 starts visible to match the weapon selected at the start.
            m.setActive(i == 0);
            models.push_back(&m);
            weapons->roboweaponlist.emplace_back(&m);
        }
        tw.seconds(0.2);  // past the launchers' first rate gate
    }

    // Builds the hierarchy form, model, nozzle. With the nozzle at (0, 2, 1) in its parent, the
    // robot's ends up at (0, 3, 1) in the world and the car's at (5, 2, 1). The 45 degree turn
    // lets tests see that the weapon takes over the nozzle's rotation as well as its position.
    SceneObject& form(const std::string& name, const Vec3& at) {
        SceneObject& f = tw.object(name);
        f.transform().setPosition(at);
        SceneObject& model = tw.object(name + "_model", &f);
        SceneObject& nozzle = tw.object("rocketnozzle", &model);
        nozzle.transform().setLocalPosition(Vec3(0, 2, 1));
        nozzle.transform().setLocalEulerAngles(Vec3(0, 45, 0));
        return f;
    }

    void makeCurrent(SceneObject* f) {
        // Exactly one form is left active. Only these two are switched, so a test with another
        // form sets current_obj itself.
        for (SceneObject* o : {robot, car})
            o->setActive(o == f);
        player->current_obj = f;
    }

    std::vector<bool> shownModels() const {
        std::vector<bool> out;
        for (SceneObject* m : models)
            out.push_back(m->activeSelf());
        return out;
    }

    // Counts the missiles that exist now, not those ever fired, so a missile that has been removed
    // no longer counts.
    int shots() { return static_cast<int>(objectsNamed(world(), "shot").size()); }
};

}  // namespace

struct CycleCase {
    int from;
    int to;
    int weaponCount;
};

class WeaponControllerCycle : public ::testing::TestWithParam<CycleCase> {};

// The next index is one higher, and anything outside 0 to 3 becomes 0. It is not a remainder: 5
// goes to 0, although 6 modulo 4 would be 2.
TEST_P(WeaponControllerCycle, NextWeaponWrapsAfterTheFourth) {
    const CycleCase& c = GetParam();
    ControllerRig rig(c.weaponCount);
    rig.weapons->CurrentWeapon = c.from;
    rig.weapons->changeweaponsystem();
    EXPECT_EQ(rig.weapons->CurrentWeapon, c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponControllerCycle,
                         ::testing::Values(CycleCase{0, 1, 4}, CycleCase{1, 2, 4},
                                           CycleCase{2, 3, 4}, CycleCase{3, 0, 4},
                                           // the cycle is four whatever the list holds
                                           CycleCase{3, 0, 6}, CycleCase{2, 3, 2},
                                           // an index set past the cycle starts over
                                           CycleCase{5, 0, 6}, CycleCase{-3, 0, 4}));

TEST(WeaponController, RobotShowsOnlyTheSelectedWeaponModel) {
    ControllerRig rig;
    rig.makeCurrent(rig.robot);
    rig.weapons->changeweaponsystem();
    EXPECT_EQ(rig.shownModels(), (std::vector<bool>{false, true, false, false}));
    // Writing the index directly leaves the models alone. The next change moves from 2 to 3 and
    // must hide model 1, which is neither the old nor the new index.
    rig.weapons->CurrentWeapon = 2;
    rig.weapons->changeweaponsystem();
    EXPECT_EQ(rig.shownModels(), (std::vector<bool>{false, false, false, true}));
    rig.weapons->changeweaponsystem();
    EXPECT_EQ(rig.shownModels(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(rig.button->sprite.get(), rig.weapons->images[0].get());
}

TEST(WeaponController, VehicleChangesWeaponWithoutTouchingTheRobotsModels) {
    ControllerRig rig;
    rig.makeCurrent(rig.robot);
    rig.weapons->changeweaponsystem();  // robot shows model 1
    rig.makeCurrent(rig.car);
    // Two changes as a car take the selection from 1 to 3 while the robot's models stay on 1.
    // Making the robot current again does not refresh them, because that happens only in a change
    // made as the robot.
    rig.weapons->changeweaponsystem();
    rig.weapons->changeweaponsystem();
    EXPECT_EQ(rig.weapons->CurrentWeapon, 3);
    EXPECT_EQ(rig.button->sprite.get(), rig.weapons->images[3].get()) << "the picture changes";
    rig.makeCurrent(rig.robot);
    EXPECT_EQ(rig.shownModels(), (std::vector<bool>{false, true, false, false}))
        << "the robot still shows the weapon it last had";
}

TEST(WeaponController, FireweaponMovesTheWeaponOntoTheNozzleEvenWithoutAShot) {
    ControllerRig rig;
    rig.makeCurrent(rig.car);
    rig.launchers[0]->InfinityAmmo = false;
    // With limited ammunition at zero the launcher cannot fire, so any movement of the weapon
    // comes from the controller.
    rig.launchers[0]->Ammo = 0;

    rig.weapons->fireweapon();
    EXPECT_TRUE(rig.tw.logged("firebutton"));
    EXPECT_TRUE(rig.tw.logged("CurrentPlayercar"));
    EXPECT_NEAR(math::length(rig.guns[0]->transform().position() - Vec3(5, 2, 1)), 0, 1e-5);
    EXPECT_NEAR(rig.guns[0]->transform().eulerAngles().y, 45.0f, 1e-3);
    EXPECT_EQ(rig.shots(), 0);
}

// Between shots the weapon in hand rides on the current form's nozzle, so its lock-on looks
// where it would fire; it alone may show its marker, and none does while the weapon button is
// off the screen (under a dialog, during a transformation).
TEST(WeaponController, TheWeaponInHandRidesTheNozzleAndAloneShowsItsMarker) {
    ControllerRig rig;
    rig.makeCurrent(rig.car);
    // Reads the flags in launcher order, so the position of true is the index of the weapon in
    // hand.
    auto inHand = [&] {
        std::vector<bool> out;
        for (WeaponLauncher* l : rig.launchers)
            out.push_back(l->inHand);
        return out;
    };
    rig.tw.frame();
    EXPECT_NEAR(math::length(rig.guns[0]->transform().position() - Vec3(5, 2, 1)), 0, 1e-5);
    EXPECT_NEAR(rig.guns[0]->transform().eulerAngles().y, 45.0f, 1e-3);
    EXPECT_EQ(inHand(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(rig.shots(), 0) << "riding the nozzle fires nothing";

    rig.weapons->changeweaponsystem();
    rig.makeCurrent(rig.robot);
    rig.tw.frame();
    // Weapon 1 is now on the robot's nozzle: (0, 1, 0) plus (0, 2, 1).
    EXPECT_NEAR(math::length(rig.guns[1]->transform().position() - Vec3(0, 3, 1)), 0, 1e-5);
    EXPECT_EQ(inHand(), (std::vector<bool>{false, true, false, false}));

    rig.weapons->weaponsbuttons->setActive(false);
    rig.tw.frame();
    EXPECT_EQ(inHand(), (std::vector<bool>{false, false, false, false}));
}

TEST(WeaponController, HeldFireButtonFiresEveryFrameUntilReleased) {
    ControllerRig rig;
    rig.makeCurrent(rig.robot);
    rig.weapons->onfireweapon(true);
    rig.tw.seconds(1.0);
    const int held = rig.shots();
    EXPECT_GE(held, 4);  // one every 0.2 s and a bit
    EXPECT_LE(held, 5);
    // One second is 60 frames, and the controller tries to fire in each of them. The far smaller
    // number of shots comes from the launcher's own rate limit.
    EXPECT_EQ(rig.tw.log().count("firebutton"), 60);

    rig.weapons->onfireweapon(false);
    rig.tw.seconds(1.0);
    // An equal count means that nothing was fired after the release, provided the earlier missiles
    // are still in the world.
    EXPECT_EQ(rig.shots(), held);
}

TEST(WeaponController, FireButtonStateIsClearedWhenTheControllerFirstRuns) {
    CombatRig rig;
    // Set before the first frame, as if the button were already held. The controller must clear it
    // before it looks at it, or the log would show a shot being tried.
    rig.weapons->checkfire = true;
    rig.tw.frame();
    EXPECT_FALSE(rig.weapons->checkfire);
    EXPECT_FALSE(rig.tw.logged("firebutton"));
}

struct LaunchCase {
    const char* name;
    int index;
    // Nonzero marks the launcher expected to fire, seen as its ammunition going from 10 to 9.
    int shotsOf[4];  // which launcher fired
};

class WeaponControllerLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(WeaponControllerLaunch, LaunchWeaponSelectsAndFiresOnlyAnExistingEntry) {
    const LaunchCase& c = GetParam();
    ControllerRig rig;
    rig.weapons->LaunchWeapon(c.index);
    // The index is stored even when it is outside the list, as with 4 and -1. Code that reads
    // CurrentWeapon must therefore check it before indexing.
    EXPECT_EQ(rig.weapons->CurrentWeapon, c.index);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.launchers[static_cast<size_t>(i)]->Ammo, c.shotsOf[i] ? 9 : 10) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponControllerLaunch,
                         ::testing::Values(LaunchCase{"First", 0, {1, 0, 0, 0}},
                                           LaunchCase{"Last", 3, {0, 0, 0, 1}},
                                           LaunchCase{"PastTheList", 4, {0, 0, 0, 0}},
                                           LaunchCase{"Negative", -1, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The form without an argument keeps the selection, so launcher 2 goes down to 9 and launcher 0
// keeps its 10.
TEST(WeaponController, LaunchWeaponWithoutIndexFiresTheCurrentWeapon) {
    ControllerRig rig;
    rig.weapons->CurrentWeapon = 2;
    rig.weapons->LaunchWeapon();
    EXPECT_EQ(rig.weapons->CurrentWeapon, 2);
    EXPECT_EQ(rig.launchers[2]->Ammo, 9);
    EXPECT_EQ(rig.launchers[0]->Ammo, 10);
}

TEST(WeaponController, UnsetEntryAndMissingNozzleFireNothing) {
    ControllerRig rig;
    rig.makeCurrent(rig.robot);
    rig.weapons->WeaponLists[1].reset();
    // This selects the emptied entry, so the fireweapon call after it meets the same missing
    // weapon by its other route.
    rig.weapons->LaunchWeapon(1);
    rig.weapons->fireweapon();
    EXPECT_EQ(rig.shots(), 0);

    // A form without the model child carrying the nozzle: no move, no shot.
    SceneObject& bare = rig.tw.object("bike");
    rig.player->current_obj = &bare;
    rig.weapons->CurrentWeapon = 0;
    rig.weapons->fireweapon();
    EXPECT_EQ(rig.shots(), 0);
    // The form's name is logged even though it has no nozzle, so the log line alone does not show
    // that a weapon moved or fired.
    EXPECT_TRUE(rig.tw.logged("CurrentPlayerbike"));
}

TEST(WeaponController, IsTheWeaponUserOfTheAimingComponent) {
    ControllerRig rig(3);
    WeaponUser* user = rig.weapons;
    // The count follows the actual list, here three, and not the fixed cycle of four used when
    // changing weapons.
    EXPECT_EQ(user->weaponCount(), 3);
    user->LaunchWeapon(1);
    EXPECT_EQ(rig.launchers[1]->Ammo, 9);
}
