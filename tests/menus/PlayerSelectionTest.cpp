// The robot selection: paging, ownership, buying with the saved money, going on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <unistd.h>

#include "menus/MenuRig.h"
#include "menus/PlayerSelection.h"
#include "platform/ui/Text.h"
#include "state/PrefsKeys.h"

namespace {

using menus_test::scenes;
using sb::Prefs;

// The screen as the scene lays it out: three robots, the selection panel with price, lock,
// buy and next, the confirmation and the notice (both hidden).
struct Selection : ::testing::Test {
    // Declared before the world, so the saved values are reset before the world and its screen are
    // made.
    menus_test::FreshInstall install;
    sb::test::TestWorld tw;
    // The pointers from here down are filled by build() and refer to objects that belong to the
    // world, so nothing here deletes them.
    PlayerSelection* screen = nullptr;
    sb::SceneObject* robots[3] = {};
    sb::SceneObject* panel = nullptr;
    sb::Text* price = nullptr;
    sb::Text* money = nullptr;
    sb::SceneObject *lock = nullptr, *buy = nullptr, *next = nullptr;
    sb::SceneObject *sure = nullptr, *notice = nullptr;

    void SetUp() override { build(); }

    // Makes the component first, then its objects, and fills its fields before running the one
    // frame at the end. That frame opens the screen, so a field set after it would miss the
    // opening.
    void build() {
        screen = &tw.add<PlayerSelection>("PlayerSelection");
        for (int i = 0; i < 3; ++i) {
            robots[i] = &tw.object("robot" + std::to_string(i));
            screen->Players.push_back(robots[i]);
        }
        // Prices go by robot index: robot 0 costs nothing, robot 1 costs 100 and robot 2 costs
        // 250.
        screen->Players_Price = {0, 100, 250};
        panel = &tw.object("panel");
        // Price, lock, buy and next hang below the panel and vanish with it during the
        // confirmation. The money text stands outside it.
        price = &tw.object("price", panel).add<sb::Text>();
        money = &tw.object("money").add<sb::Text>();
        lock = &tw.object("lock", panel);
        buy = &tw.object("buy", panel);
        next = &tw.object("next", panel);
        sure = &tw.object("sure");
        notice = &tw.object("notice");
        // Both start hidden, so a test that finds one of them active knows that a press has opened
        // it.
        sure->setActive(false);
        notice->setActive(false);
        screen->Player_Selection_Panel = panel;
        screen->Player_Price_Text = price;
        screen->Total_Currency = money;
        screen->LockButton = lock;
        screen->buy_Button = buy;
        screen->NextButton = next;
        screen->Are_You_Sure = sure;
        screen->NoEnoughMoney = notice;
        tw.frame();
    }

    // Gives the index of the single active robot, -1 if none is active and -2 if there are
    // several. A check against a real index fails in both special cases.
    int shownRobot() const {
        int shown = -1;
        for (int i = 0; i < 3; ++i) {
            if (!robots[i]->activeSelf()) continue;
            if (shown != -1) return -2;  // more than one
            shown = i;
        }
        return shown;
    }
    // Not the plain opposite of showsForSale(). A half-updated screen, say with the lock gone but
    // the price still drawn, makes both false. The price is switched through its text component,
    // the other three through their objects.
    bool showsOwned() const {
        return !price->enabled() && !buy->activeSelf() && !lock->activeSelf() && next->activeSelf();
    }
    bool showsForSale() const {
        return price->enabled() && buy->activeSelf() && lock->activeSelf() && !next->activeSelf();
    }
    // An absent key reads as 0 too, so tests that must tell a stored 0 from nothing stored ask
    // HasKey as well.
    static int stored(std::string_view key) { return Prefs::GetInt(key); }
    // Pays only when the money covers the price. Otherwise no confirmation opens, and the yes that
    // follows has no effect.
    void buyShown() {
        screen->onBuyButtonPressed();
        screen->onYesButtonPressed();
    }
};

TEST_F(Selection, OpensOnRobotZeroWithoutPriceBuyOrLock) {
    EXPECT_EQ(shownRobot(), 0);
    EXPECT_TRUE(showsOwned());
    EXPECT_EQ(stored(PrefsKeys::MyPlayers), 0);
    EXPECT_EQ(stored(PrefsKeys::PlayerPrice), 0);
    // The 0 read above would look the same without a stored value. This shows that opening the
    // screen writes the key.
    EXPECT_TRUE(Prefs::HasKey(PrefsKeys::MyPlayers));
    EXPECT_EQ(money->text, "$0");
}

TEST_F(Selection, PagingWrapsAtBothEndsInBothKeys) {
    struct Step {
        bool right;
        int robot;
    };
    // Goes once round to the right (1, 2, 0), once round to the left (2, 1, 0), and then crosses
    // the border between 0 and 2 once in each direction.
    const Step steps[] = {{true, 1},  {true, 2},  {true, 0},  {false, 2},
                          {false, 1}, {false, 0}, {false, 2}, {true, 0}};
    for (const Step& s : steps) {
        s.right ? screen->Right_Pressed() : screen->Left_Pressed();
        SCOPED_TRACE(testing::Message() << (s.right ? "right to " : "left to ") << s.robot);
        EXPECT_EQ(shownRobot(), s.robot);
        EXPECT_EQ(stored(PrefsKeys::MyPlayers), s.robot);
        // Both keys follow the shown robot. Despite its name, PlayerPrice holds an index here and
        // not an amount.
        EXPECT_EQ(stored(PrefsKeys::PlayerPrice), s.robot);
        // Robot 0 is never for sale; the others are until bought.
        EXPECT_EQ(showsOwned(), s.robot == 0);
        EXPECT_EQ(showsForSale(), s.robot != 0);
        if (s.robot != 0) {
            EXPECT_EQ(price->text, s.robot == 1 ? "$100" : "$250");
        }
    }
}

TEST_F(Selection, StoredIndicesFromOutsideAreWrappedBeforeUse) {
    struct Case {
        int myPlayers, playerPrice;
        bool right;
        int robot;
    };
    const Case cases[] = {
        {9, 9, true, 0},                  // above the range: first robot
        {-5, -5, false, 2},               // below it: last robot
        {INT32_MAX, INT32_MAX, true, 0},  // no overflow on the way
        {INT32_MIN, INT32_MIN, false, 2},
    };
    for (const Case& c : cases) {
        // Changed behind the open screen, so the press has to start from the stored values. A
        // screen that remembered robot 0 would go right to 1 in the first case, where 0 is
        // expected.
        Prefs::SetInt(PrefsKeys::MyPlayers, c.myPlayers);
        Prefs::SetInt(PrefsKeys::PlayerPrice, c.playerPrice);
        c.right ? screen->Right_Pressed() : screen->Left_Pressed();
        SCOPED_TRACE(c.myPlayers);
        EXPECT_EQ(shownRobot(), c.robot);
        EXPECT_EQ(stored(PrefsKeys::MyPlayers), c.robot);
        EXPECT_EQ(stored(PrefsKeys::PlayerPrice), c.robot);
    }
}

// The border case: 100 covers a price of 100 and leaves 100 - 100 = 0.
TEST_F(Selection, MoneyEqualToThePriceBuysAndLeavesZero) {
    Prefs::SetInt(PrefsKeys::Total_Currency, 100);
    screen->Right_Pressed();
    screen->onBuyButtonPressed();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(sure->activeSelf());
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 100);  // nothing paid before yes
    screen->onYesButtonPressed();
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 0);
    EXPECT_EQ(stored("car1"), 1);
    EXPECT_EQ(stored(PrefsKeys::PlayerPrice), 1);
    EXPECT_EQ(money->text, "0");  // plain until the next frame's refresh
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(sure->activeSelf());
    EXPECT_TRUE(showsOwned());
    tw.frame();
    EXPECT_EQ(money->text, "$0");
}

TEST_F(Selection, NoPressesTheConfirmationAwayWithoutBuying) {
    Prefs::SetInt(PrefsKeys::Total_Currency, 500);
    screen->Right_Pressed();
    screen->onBuyButtonPressed();
    screen->onNoButtonPressed();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(sure->activeSelf());
    EXPECT_TRUE(showsForSale());
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 500);
    // Asks for the key and not its value, since a stored 0 would also be a trace of a purchase
    // that was called off.
    EXPECT_FALSE(Prefs::HasKey("car1"));
}

TEST_F(Selection, NotEnoughMoneyShowsTheNoticeForHalfASecondAndStoresNothing) {
    // One short of robot 2's price of 250, the largest amount that must still be refused.
    Prefs::SetInt(PrefsKeys::Total_Currency, 249);
    screen->Right_Pressed();
    screen->Right_Pressed();
    screen->onBuyButtonPressed();
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_FALSE(sure->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    // The two waits come to 0.4 and 0.55 seconds, one on either side of the half second, with some
    // room for the length of a frame.
    tw.seconds(0.4);
    EXPECT_TRUE(notice->activeSelf());
    tw.seconds(0.15);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 249);
    EXPECT_FALSE(Prefs::HasKey("car2"));
    EXPECT_TRUE(showsForSale());
}

// The wallet goes from 150 to 50: the first yes has no confirmation behind it, the purchase takes
// 100, and the repeated yes takes nothing. If a yes were obeyed without an open confirmation, a
// double press would charge twice.
TEST_F(Selection, AYesWithoutItsConfirmationChargesNothing) {
    Prefs::SetInt(PrefsKeys::Total_Currency, 150);
    screen->Right_Pressed();
    screen->onYesButtonPressed();  // no confirmation open
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 150);
    EXPECT_FALSE(Prefs::HasKey("car1"));
    buyShown();
    screen->onYesButtonPressed();  // the same yes again
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 50);
    // The money fell below the price behind an open confirmation: no purchase, no debt.
    screen->Right_Pressed();
    screen->onBuyButtonPressed();
    EXPECT_TRUE(notice->activeSelf());
    Prefs::SetInt(PrefsKeys::Total_Currency, 300);
    // 300 covers the price of 250, so the confirmation opens. The money then drops to 10, which
    // shows that yes compares money and price again and does not rely on the check made when buy
    // was pressed.
    screen->onBuyButtonPressed();
    Prefs::SetInt(PrefsKeys::Total_Currency, 10);
    screen->onYesButtonPressed();
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 10);
    EXPECT_FALSE(Prefs::HasKey("car2"));
    EXPECT_FALSE(sure->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
}

// Ownership comes from the robot's saved key and not from its price. A robot that costs 0 still
// shows its lock until the purchase stores 1.
TEST_F(Selection, AFreeRobotStillGoesThroughThePurchase) {
    screen->Players_Price = {0, 0, 0};
    screen->Right_Pressed();
    EXPECT_TRUE(showsForSale());
    EXPECT_EQ(price->text, "$0");
    screen->onBuyButtonPressed();
    EXPECT_TRUE(sure->activeSelf());
    screen->onYesButtonPressed();
    EXPECT_EQ(stored("car1"), 1);
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 0);
    EXPECT_TRUE(showsOwned());
}

// Prices below 0 never come from content (the loader refuses them) and money below 0 only
// from a damaged save; either way a purchase neither overflows nor leaves the wallet below 0.
TEST_F(Selection, ThePurchaseArithmeticStaysInsideTheWallet) {
    struct Case {
        int32_t money, price;
        int32_t left;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The amount left is money minus price, cut off at the top of the range. 5 - (-3) is 8 and -50
    // - (-60) is 10, while 0 - kMin is 2147483648, one more than kMax, so kMax is left.
    const Case cases[] = {
        {kMax, -1, kMax},    // would overflow past the top
        {kMax, kMin, kMax},  // the lowest price of all
        {0, kMin, kMax},     // the example that ended at -2147483647
        {5, -3, 8},          // a negative price pays the player, within range
        {-50, -60, 10},      // a wallet below 0 and a price further below
        {kMin, kMin, 0},     // both at the bottom
        {kMax, kMax, 0},     // all of it
    };
    for (const Case& c : cases) {
        Prefs::SetInt(PrefsKeys::Total_Currency, c.money);
        // Takes robot 1 away from the player again, otherwise the second case would find it owned
        // and have nothing to buy.
        Prefs::SetInt("car1", 0);
        screen->Players_Price = {0, c.price, 0};
        screen->Right_Pressed();
        screen->onBuyButtonPressed();
        // In each case the money is at least the price, so the confirmation has to open. Without
        // it the yes below would do nothing and the checks would mislead.
        ASSERT_TRUE(sure->activeSelf()) << c.money << " " << c.price;
        screen->onYesButtonPressed();
        EXPECT_EQ(stored(PrefsKeys::Total_Currency), c.left) << c.money << " - " << c.price;
        EXPECT_EQ(money->text, std::to_string(c.left));
        EXPECT_EQ(stored("car1"), 1);
        // Back to robot 0, so that the next case's step to the right lands on robot 1 again.
        screen->Left_Pressed();
    }
}

TEST_F(Selection, ABoughtRobotStaysOwnedAfterPaging) {
    Prefs::SetInt(PrefsKeys::Total_Currency, 100);
    screen->Right_Pressed();
    buyShown();
    screen->Right_Pressed();
    EXPECT_TRUE(showsForSale());  // robot 2 is not
    screen->Left_Pressed();
    EXPECT_EQ(shownRobot(), 1);
    EXPECT_TRUE(showsOwned());
    // Three steps to the left from robot 1 make a full round: 0, 2 and 1 again.
    screen->Left_Pressed();
    screen->Left_Pressed();
    screen->Left_Pressed();
    EXPECT_EQ(shownRobot(), 1);
    EXPECT_TRUE(showsOwned());
}

TEST_F(Selection, NextOnRobotTwoLeavesItForTheMissionAndGoesToTheWorldSelection) {
    // Stored after the screen has opened, so ownership must be read while paging. One step to the
    // left from robot 0 then wraps to robot 2.
    Prefs::SetInt("car2", 1);
    screen->Left_Pressed();
    ASSERT_TRUE(showsOwned());
    screen->OnNext();
    EXPECT_EQ(stored(PrefsKeys::MyPlayers), 2);
    // The test scene sits at build index 0; next is the scene after it.
    EXPECT_EQ(scenes(tw).activeSceneName(), "MainMenu");
    EXPECT_EQ(stored(PrefsKeys::MyPlayers), 2);
}

// Paging still counts three robots when the lists hold two, so robot 2 can be reached with nothing
// behind it. 1000 would cover any price used here, so the refusal comes from the missing price and
// not from the money.
TEST_F(Selection, AShortListShowsNothingMissingAndSellsNothingWithoutAPrice) {
    screen->Players.resize(2);
    screen->Players_Price.resize(2);
    Prefs::SetInt(PrefsKeys::Total_Currency, 1000);
    screen->Left_Pressed();  // robot 2: neither a model nor a price
    EXPECT_EQ(shownRobot(), -1);
    EXPECT_EQ(price->text, "");
    screen->onBuyButtonPressed();
    EXPECT_FALSE(sure->activeSelf());
    EXPECT_TRUE(tw.logged("noprice"));
    EXPECT_EQ(stored(PrefsKeys::Total_Currency), 1000);
    screen->Right_Pressed();
    EXPECT_EQ(shownRobot(), 0);
}

// A purchase written to the save folder is there for the next run of the game.
TEST(SelectionRestart, ABoughtRobotIsOwnedAfterARestart) {
    menus_test::FreshInstall install;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("shiftbot-menus-" + std::to_string(::getpid()));
    // An earlier run with the same id may have left a save behind, which would count as this
    // player's.
    std::filesystem::remove_all(dir);
    {
        Prefs::install(std::make_shared<sb::Store>(dir));
        Prefs::SetInt(PrefsKeys::Total_Currency, 120);
        sb::test::TestWorld tw;
        auto& screen = tw.add<PlayerSelection>("PlayerSelection");
        screen.Players = {&tw.object("r0"), &tw.object("r1"), &tw.object("r2")};
        screen.Players_Price = {0, 100, 250};
        // The confirmation has to be wired, because yes buys only while it is open. The panel,
        // texts and other buttons stay unset, and the screen works without them.
        screen.Are_You_Sure = &tw.object("sure");
        tw.frame();
        screen.Right_Pressed();
        screen.onBuyButtonPressed();
        screen.onYesButtonPressed();
    }
    Prefs::install(nullptr);                           // the game quits, saving what it changed
    Prefs::install(std::make_shared<sb::Store>(dir));  // the next run opens the same folder
    sb::test::TestWorld tw;
    auto& screen = tw.add<PlayerSelection>("PlayerSelection");
    auto& lock = tw.object("lock");
    screen.Players = {&tw.object("r0"), &tw.object("r1"), &tw.object("r2")};
    // The lock is the one control wired in the second run. Hidden after the step to robot 1, it
    // shows that the stored purchase was read.
    screen.LockButton = &lock;
    tw.frame();
    EXPECT_EQ(Prefs::GetInt(PrefsKeys::MyPlayers), 0);  // the screen opens on robot 0 again
    screen.Right_Pressed();
    EXPECT_FALSE(lock.activeSelf());
    EXPECT_TRUE(PlayerSelection::isOwned(1));
    EXPECT_FALSE(PlayerSelection::isOwned(2));
    // 120 - 100 = 20, so the payment was saved along with the robot.
    EXPECT_EQ(Prefs::GetInt(PrefsKeys::Total_Currency), 20);
    // The store goes before its folder does, because it saves its changes when it is let go.
    Prefs::install(nullptr);
    std::filesystem::remove_all(dir);
}

TEST(SelectionOwnership, RobotZeroAlwaysAndOthersByTheirKey) {
    menus_test::FreshInstall install;
    EXPECT_TRUE(PlayerSelection::isOwned(0));
    // Robot 7 is beyond the three on the screen. isOwned() is static and needs no screen, so a key
    // is enough.
    for (int robot : {1, 2, 7}) {
        EXPECT_FALSE(PlayerSelection::isOwned(robot));
        Prefs::SetInt(PrefsKeys::car(robot), 1);
        EXPECT_TRUE(PlayerSelection::isOwned(robot));
    }
    Prefs::SetInt("car3", 2);  // only 1 means owned
    EXPECT_FALSE(PlayerSelection::isOwned(3));
    EXPECT_FALSE(PlayerSelection::isOwned(-1));
    EXPECT_FALSE(PlayerSelection::isOwned(8));
}

}  // namespace
