/*
 * Drives a shop-like screen that shows one robot at a time and sells those not yet owned. Its
 * state is in Prefs: MyPlayers picks the robot, PlayerPrice picks its price, and the two are moved
 * together so that they keep naming the same entry. Paging hides everything, moves and wraps both
 * keys, then shows the robot according to its ownership. Buying takes two steps: the buy button
 * checks the money and opens the confirmation, and the yes button checks again, charges and
 * records the ownership key.
 */
#include "menus/PlayerSelection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(PlayerSelection, sb::Behaviour) {
    r.field("Players", &PlayerSelection::Players)
        .describe("The robots, one shown at a time, by index");
    r.money("Players_Price", &PlayerSelection::Players_Price)
        .describe("Price of each robot, in the saved money");
    r.required("Player_Selection_Panel", &PlayerSelection::Player_Selection_Panel)
        .describe("The robot selection panel");
    r.required("Player_Price_Text", &PlayerSelection::Player_Price_Text)
        .describe("Label of the shown robot's price");
    r.required("Total_Currency", &PlayerSelection::Total_Currency)
        .describe("Label of the saved money");
    r.required("LockButton", &PlayerSelection::LockButton)
        .describe("The lock shown over a robot not owned");
    r.required("buy_Button", &PlayerSelection::buy_Button)
        .describe("The buy button, shown for a robot not owned");
    r.required("NextButton", &PlayerSelection::NextButton)
        .describe("The button on to the world selection, shown for an owned robot");
    r.required("Are_You_Sure", &PlayerSelection::Are_You_Sure)
        .describe("The purchase confirmation dialog");
    r.required("NoEnoughMoney", &PlayerSelection::NoEnoughMoney)
        .describe("The \"not enough money\" notice");
    r.op("Right_Pressed", &PlayerSelection::Right_Pressed).describe("Shows the next robot");
    r.op("Left_Pressed", &PlayerSelection::Left_Pressed).describe("Shows the previous robot");
    r.op("onBuyButtonPressed", &PlayerSelection::onBuyButtonPressed)
        .describe(
            "Asks to confirm buying the shown robot, or shows the money notice when it costs more "
            "than there is");
    r.op("onYesButtonPressed", &PlayerSelection::onYesButtonPressed)
        .describe("Buys the shown robot: takes its price from the money and marks it owned");
    r.op("onNoButtonPressed", &PlayerSelection::onNoButtonPressed)
        .describe("Closes the purchase confirmation");
    r.op("OnNext", &PlayerSelection::OnNext).describe("Goes on to the world selection");
    r.op("OnBack", &PlayerSelection::OnBack).describe("Back to the main menu");
    r.op("No_Enough_Money", &PlayerSelection::No_Enough_Money)
        .describe("Hides the \"not enough money\" notice (a delayed call)");
    r.op("Conditions", &PlayerSelection::Conditions)
        .describe("Keeps \"MyPlayers\" and \"PlayerPrice\" inside 0-2, wrapping at both ends");
    r.op("All_Player_Off", &PlayerSelection::All_Player_Off).describe("Hides every robot");
    r.op("All_text_Buttons_Off", &PlayerSelection::All_text_Buttons_Off)
        .describe("Hides the price, the buy button and the lock");
}

namespace {
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
void setShown(const Ref<Text>& label, bool shown) {
    if (Text* t = label.get()) t->setEnabled(shown);
}
bool isActive(const Ref<SceneObject>& o) {
    SceneObject* p = o.get();
    return p && p->activeSelf();
}
// Passing either end lands on the opposite one, -1 giving 2 and 3 giving 0. This is no modulo: a
// stored 9 also gives 0.
int32_t wrapIndex(int32_t v) {
    if (v < 0) return PlayerSelection::kLastRobot;
    if (v > PlayerSelection::kLastRobot) return 0;
    return v;
}
std::string dollars(int32_t amount) {
    return "$" + std::to_string(amount);
}
}  // namespace

// Robot 0 needs no stored key, so there is always one robot to go on with. Numbers outside the key
// range count as not owned without a look at the store, and a stored value other than 1 does too.
bool PlayerSelection::isOwned(int32_t robot) {
    if (robot == 0) return true;
    if (robot < 1 || robot > kLastOwnedKey) return false;
    return Prefs::GetInt(PrefsKeys::car(robot)) == 1;
}

// An empty result means the list has no entry, which keeps it apart from a real price of 0. The
// negative test comes first because the cast to size_t would turn -1 into a huge number.
std::optional<int32_t> PlayerSelection::priceAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= Players_Price.size()) return std::nullopt;
    return Players_Price[static_cast<size_t>(index)];
}

void PlayerSelection::All_Player_Off() {
    for (const Ref<SceneObject>& robot : Players)
        setActive(robot, false);
}

void PlayerSelection::All_text_Buttons_Off() {
    setShown(Player_Price_Text, false);
    setActive(buy_Button, false);
    setActive(LockButton, false);
}

void PlayerSelection::Conditions() {
    for (std::string_view key : {PrefsKeys::MyPlayers, PrefsKeys::PlayerPrice}) {
        const int32_t stored = Prefs::GetInt(key);
        const int32_t wrapped = wrapIndex(stored);
        // Written back only when the value was out of range, so a normal visit leaves the store
        // untouched here.
        if (wrapped != stored) Prefs::SetInt(key, wrapped);
    }
}

void PlayerSelection::onStart() {
    // Time may have been stopped by the scene before; the money notice closes through a delayed
    // call in scaled time, which would not elapse at scale 0.
    world().setTimeScale(1);
    All_Player_Off();
    All_text_Buttons_Off();
    Prefs::SetInt(PrefsKeys::PlayerPrice, 0);
    Conditions();
    if (!Players.empty()) setActive(Players[0], true);
    // With both keys at 0, the store agrees with the robot just shown, and the first arrow press
    // moves on from there. Robot 0 is owned, so the price, buy button and lock stay hidden.
    Prefs::SetInt(PrefsKeys::MyPlayers, 0);
}

void PlayerSelection::onFrame() {
    // Read from the store each frame, so the label follows any change to the money without being
    // told.
    if (Text* money = Total_Currency.get())
        money->text = dollars(Prefs::GetInt(PrefsKeys::Total_Currency));
}

void PlayerSelection::Right_Pressed() {
    page(+1);
}

void PlayerSelection::Left_Pressed() {
    page(-1);
}

void PlayerSelection::page(int32_t step) {
    // Everything goes off first because showRobot only switches the new robot on; the previous one
    // would otherwise stay visible beside it.
    All_Player_Off();
    All_text_Buttons_Off();
    // Widened first: a stored value at the end of the integer range must not overflow.
    for (std::string_view key : {PrefsKeys::MyPlayers, PrefsKeys::PlayerPrice}) {
        const int64_t moved = static_cast<int64_t>(Prefs::GetInt(key)) + step;
        // The result is held to -1..3, one step past each end, which is just enough for Conditions
        // to wrap it. A right press at 2 stores 3, which becomes 0; a left press at 0 stores -1,
        // which becomes 2.
        Prefs::SetInt(
            key,
            moved < 0 ? -1 : (moved > kLastRobot ? kLastRobot + 1 : static_cast<int32_t>(moved)));
    }
    Conditions();
    showRobot();
}

void PlayerSelection::showRobot() {
    const int32_t robot = Prefs::GetInt(PrefsKeys::MyPlayers);
    // An index without an entry in Players shows no robot, but the price and buttons below are
    // still set from its ownership.
    if (robot >= 0 && static_cast<size_t>(robot) < Players.size())
        setActive(Players[static_cast<size_t>(robot)], true);
    // The text is set for an owned robot as well; whether the label is seen is decided by the
    // ownership branch that follows.
    if (Text* price = Player_Price_Text.get()) {
        const auto p = priceAt(Prefs::GetInt(PrefsKeys::PlayerPrice));
        price->text = p ? dollars(*p) : "";
    }
    if (isOwned(robot)) {
        showOwned();
    } else {
        setShown(Player_Price_Text, true);
        setActive(buy_Button, true);
        setActive(LockButton, true);
        setActive(NextButton, false);
    }
}

// Shared by paging and a finished purchase, so a robot just bought looks the same as one owned
// before.
void PlayerSelection::showOwned() {
    setShown(Player_Price_Text, false);
    setActive(buy_Button, false);
    setActive(LockButton, false);
    setActive(NextButton, true);
}

void PlayerSelection::onBuyButtonPressed() {
    const auto price = priceAt(Prefs::GetInt(PrefsKeys::PlayerPrice));
    // A robot the price list does not cover has no price to pay: it cannot be bought.
    if (!price) {
        log("noprice");
        return;
    }
    // Money equal to the price is enough: 500 buys a robot at 500, while 499 brings up the notice.
    if (Prefs::GetInt(PrefsKeys::Total_Currency) < *price) {
        setActive(NoEnoughMoney, true);
        delayCall(&PlayerSelection::No_Enough_Money, kNoticeSeconds);
        return;
    }
    setActive(Player_Selection_Panel, false);
    // The open dialog is also the permission to buy: onYesButtonPressed does nothing unless it is
    // active.
    setActive(Are_You_Sure, true);
}

void PlayerSelection::onYesButtonPressed() {
    // Only the confirmation that the buy button opened buys, and only while the money still
    // covers the price: a second yes, or a yes from anywhere else, must not charge again or
    // drive the money below zero.
    if (!isActive(Are_You_Sure)) return;
    // Price and money are read again instead of being carried over from the buy button, as either
    // may have changed while the dialog was open.
    const auto price = priceAt(Prefs::GetInt(PrefsKeys::PlayerPrice));
    const int32_t money = Prefs::GetInt(PrefsKeys::Total_Currency);
    if (!price || money < *price) {
        onNoButtonPressed();
        return;
    }
    // Widened and held inside 0..INT32_MAX: a price below 0 (never from content) or money
    // below 0 (a damaged save) neither overflows nor leaves the wallet below 0.
    const int64_t exact = static_cast<int64_t>(money) - *price;
    // With 1200 in the wallet and a price of 500, 700 is left. The upper limit matters only for a
    // negative price, where the subtraction adds to the money.
    const int32_t left =
        static_cast<int32_t>(std::clamp<int64_t>(exact, 0, std::numeric_limits<int32_t>::max()));
    Prefs::SetInt(PrefsKeys::Total_Currency, left);
    if (Text* label = Total_Currency.get()) label->text = std::to_string(left);
    // Closing the dialog is what makes a second yes return at the check above.
    setActive(Are_You_Sure, false);
    setActive(Player_Selection_Panel, true);
    showOwned();
    const int32_t robot = Prefs::GetInt(PrefsKeys::MyPlayers);
    // Robot 0 has no key to write. For the others, the 1 stored here is what isOwned looks for on
    // later visits.
    if (robot >= 1 && robot <= kLastOwnedKey) Prefs::SetInt(PrefsKeys::car(robot), 1);
}

void PlayerSelection::onNoButtonPressed() {
    setActive(Are_You_Sure, false);
    setActive(Player_Selection_Panel, true);
}

void PlayerSelection::No_Enough_Money() {
    setActive(NoEnoughMoney, false);
}

void PlayerSelection::OnNext() {
    SceneManager& scenes = SceneManager::of(world());
    // The target is the next scene in build order, as OnBack takes the one before, so moving this
    // scene in the build list changes where both buttons lead.
    scenes.loadScene(scenes.activeBuildIndex() + 1);
}

void PlayerSelection::OnBack() {
    SceneManager& scenes = SceneManager::of(world());
    scenes.loadScene(scenes.activeBuildIndex() - 1);
}
