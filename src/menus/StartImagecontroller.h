#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Sprite;
}

// The start screen (build index 0): the consent panel on a first launch, then the logo
// sequence (studio picture fading out and in, the game's title picture fading out and in) and
// on to build index 1. The consent is kept across runs; the sequence runs once per process,
// and coming back to the start screen later goes straight on.
class StartImagecontroller : public sb::Behaviour {
  public:
    static constexpr const char* kConsentKey = "GDPRConsentAd";
    static constexpr int kNextScene = 1;
    // Delays of the logo sequence, in scaled seconds.
    static constexpr float kFirstDelayWithConsent = 5.0f;
    static constexpr float kFirstDelayAfterAgree = 2.0f;
    static constexpr float kPictureSeconds = 4.0f;

    sb::Ref<sb::SceneObject> startimage;
    sb::Ref<sb::SceneObject> AddLoder;
    sb::Ref<sb::SceneObject> PrivacyObj;
    sb::Ref<sb::SceneObject> NativeBan;
    sb::Asset<sb::Sprite> GameImg;
    // The privacy-policy page; only an http or https address is ever opened.
    std::string privacyPolicyUrl;
    static inline int32_t firstcount = 0;

    // Buttons of the start screen.
    void On_AgreeButton();
    void On_PrivacyButton();
    void On_NativeBanRun();
    // Steps of the logo sequence, each started as a delayed call.
    void companyimagefadein();
    void load_gameimage();
    void gameimagefadein();

    void onCreate() override;

  private:
    void consentGiven(float firstDelay);
    void fire(const char* trigger);
    void loadNextScene();
};
