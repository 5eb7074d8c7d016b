// The start screen: consent, the logo sequence and the way on to build index 1.
#include <gtest/gtest.h>

#include "menus/FlowFixture.h"
#include "platform/packages/browser/Browser.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace {

// Runs the start scene on simulated time and checks when each picture shows and when build index 1
// is reached. The stored GDPRConsentAd value picks the path: no value waits at the consent panel,
// 1 plays the logo sequence, and another value such as 2 stays at the panel. It must be stored
// before load(0) to take effect at start; otherwise On_AgreeButton stores it and starts a shorter
// sequence.
struct StartScreen : ::testing::Test, FlowFixture {
    sb::SceneObject& picture() { return object("startimage"); }
    float alpha() { return picture().component<sb::Image>()->color.w; }
    bool showsTitle() {
        auto* image = picture().component<sb::Image>();
        return image && image->sprite.path == "sprites/title.png";
    }
};

TEST_F(StartScreen, FirstLaunchShowsOnlyTheConsentPanelAndWaits) {
    load(0);
    // Longer than either logo sequence, so a start without consent would have reached index 1 by
    // now.
    tw.seconds(30);
    EXPECT_EQ(buildIndex(), 0);
    EXPECT_TRUE(object("PrivacyObj").activeSelf());
    EXPECT_FALSE(picture().activeSelf());
    EXPECT_FALSE(object("AddLoder").activeSelf());
    EXPECT_FALSE(sb::Prefs::HasKey("GDPRConsentAd"));
    EXPECT_EQ(StartImagecontroller::firstcount, 1);
}

TEST_F(StartScreen, AgreeStoresConsentAndMovesOnTenSecondsLater) {
    load(0);
    // Waiting before the press shows that the ten seconds count from the press and not from the
    // load.
    tw.seconds(3);
    only<StartImagecontroller>().On_AgreeButton();
    EXPECT_EQ(sb::Prefs::GetInt("GDPRConsentAd"), 1);
    EXPECT_FALSE(object("PrivacyObj").activeSelf());
    EXPECT_TRUE(picture().activeSelf());
    EXPECT_TRUE(object("AddLoder").activeSelf());

    // The checks fall 5.9, 6.1, 9.9 and 10.1 s after the press, on both sides of the title at 6 s
    // and the move at 10 s.
    tw.seconds(5.9);  // 2 s, then 4 s on the studio picture
    EXPECT_FALSE(showsTitle());
    tw.seconds(0.2);
    EXPECT_TRUE(showsTitle());
    tw.seconds(3.8);
    EXPECT_EQ(buildIndex(), 0);
    tw.seconds(0.2);
    EXPECT_EQ(buildIndex(), 1);
}

TEST_F(StartScreen, StoredConsentMovesOnThirteenSecondsAfterStart) {
    sb::Prefs::SetInt("GDPRConsentAd", 1);
    load(0);
    EXPECT_FALSE(object("PrivacyObj").activeSelf());
    EXPECT_TRUE(picture().activeSelf());
    // The studio picture comes up, goes back to black after 5 s, and the title comes up 4 s
    // later.
    tw.seconds(1.5);
    EXPECT_NEAR(alpha(), 1, 0.01);
    tw.seconds(5);
    EXPECT_NEAR(alpha(), 0, 0.01);
    EXPECT_FALSE(showsTitle());
    tw.seconds(4);
    EXPECT_NEAR(alpha(), 1, 0.01);
    EXPECT_TRUE(showsTitle());
    // 1.5 + 5 + 4 + 2.4 makes 12.9 s, just short of the move; the next 0.2 s passes 13.
    tw.seconds(2.4);
    EXPECT_EQ(buildIndex(), 0);
    EXPECT_TRUE(showsTitle());
    tw.seconds(0.2);
    EXPECT_EQ(buildIndex(), 1);
}

TEST_F(StartScreen, TheLogoSequenceWaitsWhileTimeIsHeld) {
    sb::Prefs::SetInt("GDPRConsentAd", 1);
    load(0);
    tw->setTimeScale(0);
    tw.seconds(20);
    EXPECT_EQ(buildIndex(), 0);
    tw->setTimeScale(1);
    // The full 13 s are still needed after the hold, so none of the 20 held seconds counted.
    tw.seconds(13.1);
    EXPECT_EQ(buildIndex(), 1);
}

TEST_F(StartScreen, ASecondEntryInTheSameProcessGoesOnAtOnce) {
    sb::Prefs::SetInt("GDPRConsentAd", 1);
    load(0);
    tw.seconds(14);
    ASSERT_EQ(buildIndex(), 1);
    // One frame is enough this time, although the consent value is the same as on the first entry.
    load(0);
    tw.frame();
    EXPECT_EQ(buildIndex(), 1);
}

TEST_F(StartScreen, AnUnknownConsentValueStaysOnTheFirstPicture) {
    sb::Prefs::SetInt("GDPRConsentAd", 2);
    load(0);
    tw.seconds(30);
    EXPECT_EQ(buildIndex(), 0);
    EXPECT_TRUE(object("PrivacyObj").activeSelf());
    EXPECT_FALSE(picture().activeSelf());
    EXPECT_FALSE(showsTitle());
    // The unknown value is left as it was, not replaced or cleared.
    EXPECT_EQ(sb::Prefs::GetInt("GDPRConsentAd"), 2);
}

TEST_F(StartScreen, PrivacyPageOpensOnlyAWebAddressAndTheBannerShows) {
    std::vector<std::string> opened;
    sb::Browser::setLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    load(0);
    auto& start = only<StartImagecontroller>();
    start.On_PrivacyButton();
    // The address is changed after the first press and read again at the second, which must open
    // nothing and log instead.
    start.privacyPolicyUrl = "file:///etc/passwd";
    start.On_PrivacyButton();
    // The launcher holds a reference to the local vector, so it is removed before the test ends.
    sb::Browser::setLauncher(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_TRUE(tw.logged("privacy page not opened"));

    start.On_NativeBanRun();
    EXPECT_TRUE(object("NativeBan").activeSelf());
}

}  // namespace
