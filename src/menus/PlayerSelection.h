#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Text;
}

// The robot selection: pages through the robots with the arrows, buys one that is not owned
// with the saved money, and goes on to the world selection. The robot shown and its price
// index live in the persistent store ("MyPlayers", "PlayerPrice"); the screen keeps nothing.
class PlayerSelection : public sb::Behaviour {
  public:
    // Paging wraps over robots 0..kLastRobot; ownership keys exist for robots 1..kLastOwnedKey.
    static constexpr int32_t kLastRobot = 2;
    static constexpr int32_t kLastOwnedKey = 7;
    // How long the not-enough-money notice stays up, in seconds of scaled time.
    static constexpr float kNoticeSeconds = 0.5f;

    std::vector<sb::Ref<sb::SceneObject>> Players;
    std::vector<int32_t> Players_Price;
    sb::Ref<sb::SceneObject> Player_Selection_Panel;
    sb::Ref<sb::Text> Player_Price_Text;
    sb::Ref<sb::Text> Total_Currency;
    sb::Ref<sb::SceneObject> LockButton;
    sb::Ref<sb::SceneObject> buy_Button;
    sb::Ref<sb::SceneObject> NextButton;
    sb::Ref<sb::SceneObject> Are_You_Sure;
    sb::Ref<sb::SceneObject> NoEnoughMoney;

    // Buttons
    void Right_Pressed();
    void Left_Pressed();
    void onBuyButtonPressed();
    void onYesButtonPressed();
    void onNoButtonPressed();
    void OnNext();
    void OnBack();
    // Delayed call after a refused purchase: hides the notice.
    void No_Enough_Money();
    // Keeps "MyPlayers" and "PlayerPrice" inside 0..2, wrapping at both ends.
    void Conditions();
    void All_Player_Off();
    void All_text_Buttons_Off();

    // Robot 0 is always owned; robot i (1..7) once "car<i>" holds 1.
    static bool isOwned(int32_t robot);
    // The price at `index` of Players_Price; nothing when the list has no such entry.
    std::optional<int32_t> priceAt(int32_t index) const;

    void onStart() override;
    void onFrame() override;

  private:
    void page(int32_t step);
    void showRobot();
    void showOwned();
};
