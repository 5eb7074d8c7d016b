#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Camera;
}

// Fits a sprite object laid out for an 800 x 480 screen to the screen it runs on: a
// background is stretched over the whole view of an orthographic camera; anything else is
// widened (scale and position along x) by how much wider the screen is than the layout.
class MultiResObject : public sb::Behaviour {
  public:
    bool MultiresPosition = true;
    bool MultiresScale = true;
    sb::Ref<sb::Camera> camera;
    float DefaultScreenWidth = 800;
    float DefaultScreenHeight = 480;
    bool isBackground = false;

    // The background fit alone: the sprite covers the camera's view.
    void ResizeSpriteToScreen();

    void onStart() override;

  private:
    sb::Camera* viewCamera();
};
