#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class SceneLoadOperation;
}

// The main menu: starts the game, opens web pages and asks before quitting. Its operations are
// bound to the menu's buttons.
class MainMenu_QVD1 : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> dialogexit;
    sb::Ref<sb::SceneObject> play;
    sb::Ref<sb::SceneObject> feedback;
    sb::Ref<sb::SceneObject> exitbt;

    // Loads the robot selection in the background; the menu stays until it is replaced.
    void Play();
    // The exit confirmation, and its yes and no.
    void Exit();
    void ButtonYes();
    void ButtonNo();
    // Opens a web page in the system browser (http and https only).
    void Links(std::string url);

  private:
    // The load that Play started: a second press while it runs starts no second load.
    std::shared_ptr<sb::SceneLoadOperation> loading_;
};
