#pragma once

#include <memory>

namespace sb {
class Object;
class SceneObject;
}  // namespace sb

// What the rest of the game reads of the player: the current form, fly mode and whether the
// finger is on the camera-drag area. The transformation controller answers; the cameras, the
// weapons and the gameplay glue read it through this view instead of the controller's header,
// so they need nothing of the player module. Reading it changes nothing.
class PlayerState {
  public:
    // The player of the loaded gameplay scene, or null: none loaded yet, or it was destroyed.
    static const PlayerState* get();

    // The one active form (getcurrent_objplayer), or null between the halves of a swap.
    virtual sb::SceneObject* currentForm() const = 0;
    // Fly mode is on (the class-wide flymode).
    virtual bool flying() const = 0;
    // A finger (or the mouse) is down on the camera-drag area.
    virtual bool cameraDragHeld() const = 0;
    // The controller runs: active in the tree and enabled.
    virtual bool running() const = 0;

  protected:
    // The controller names itself when it is created and withdraws when it goes; `owner` is
    // the component itself, whose end makes get() read null even without the withdrawal.
    static void publish(const PlayerState* state, const sb::Object& owner);
    static void withdraw(const PlayerState* state);
    ~PlayerState() = default;

  private:
    struct Published {
        const PlayerState* state = nullptr;
        std::weak_ptr<char> alive;
    };
    static Published& published();
};
