#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

// A banner strip at the bottom centre of the screen (the phone banner's 320 x 50, clear of the
// screens' corner buttons), above the game's canvases and below a shown full-screen ad. show()
// loads it (after its placement's delay) and puts it up once loaded; hide() takes it down (a later
// show() puts the loaded banner straight back up).
class BannerAd {
  public:
    static constexpr int kSortingOrder = 900;
    static constexpr float kWidth = 320.0f;  // reference pixels
    static constexpr float kHeight = 50.0f;

    // Throws std::invalid_argument for an empty placement ID.
    explicit BannerAd(std::string placementId);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    const std::string& placementId() const { return placementId_; }
    void registerForImpressions(SceneObject& owner);
    void show();
    void hide();
    void dispose();
    bool isLoaded() const { return loaded_; }
    bool isShowing() const { return strip_.get() != nullptr; }
    // Asked to be up: showing, or waiting for its load.
    bool isWanted() const { return wanted_; }
    SceneObject* strip() const { return strip_.get(); }

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onError;

  private:
    void answerLoad(bool fills, const std::string& error);
    void putUp();

    std::string placementId_;
    Ref<SceneObject> owner_;
    bool registered_ = false;
    bool loaded_ = false;
    bool wanted_ = false;
    bool disposed_ = false;
    std::shared_ptr<BannerAd*> self_;
    std::shared_ptr<char> loadToken_;
    Ref<SceneObject> strip_;
};

}  // namespace sb
