// The ad layer as the content builds it: the main menu's starter makes the configuration
// reader, which reads config/ads.xml and makes the ad layer once per run; a request that no
// network can serve shows the house ad scene, whose close button takes it away again.
#include <gtest/gtest.h>

#include <string>

#include "AdRig.h"
#include "ads/AdIDs.h"
#include "ads/GameplayAdStarter.h"
#include "ads/HouseAdPanel.h"
#include "ads/LevelSelectionAdStarter.h"
#include "ads/MainMenuAdStarter.h"
#include "ads/MainMenuadloader.h"
#include "ads/ReaderXMLController.h"
#include "platform/content/Prefab.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/packages/ads/BannerAd.h"

namespace {

using namespace sb;

struct ContentAds {
    std::string before = Assets::contentRoot();
    AdRunState run{Platform::Android};
    test::TestWorld tw{0.1f};
    AdSimulator* sim = nullptr;

    ContentAds() {
        Assets::setContentRoots(test::contentRoots());
        sim = &AdSimulator::of(tw.world());
        sim->setDefault({true, 0.5f, "No fill", 1.0f, RewardReport::Both});
    }
    ~ContentAds() { Assets::setContentRoot(before); }

    // A main-menu visit: the screen object with its ad starter.
    MainMenuAdStarter& visitMainMenu() {
        SceneObject& screen = tw.object("MainMenu");
        screen.setActive(false);
        auto& starter = screen.add<MainMenuAdStarter>();
        std::string err;
        starter.xml_Readerobj.path = "prefabs/ads/AdReader.json";
        starter.xml_Readerobj.ptr = Assets::load<Prefab>(starter.xml_Readerobj.path, err);
        EXPECT_TRUE(starter.xml_Readerobj) << err;
        screen.setActive(true);
        tw.frame();
        return starter;
    }
    bool sceneLoaded(const std::string& name) {
        for (Scene* s : tw->scenes())
            if (s->name() == name) return true;
        return false;
    }
};

TEST(AdLayerContent, TheMainMenuMakesTheReaderWhichReadsTheConfigAndMakesTheLayerOnce) {
    ContentAds c;
    c.visitMainMenu();
    ASSERT_NE(ReaderXMLController::instance.get(), nullptr);
    EXPECT_TRUE(AdIDs::is_ParsingDone) << "content/config/ads.xml";
    EXPECT_EQ(AdIDs::orderName(0, 0), "admob");
    EXPECT_EQ(AdIDs::FB_InterId, "fb-interstitial-1");
    ASSERT_NE(Adscaller::instance.get(), nullptr);
    ASSERT_NE(FBEventHandler::instance.get(), nullptr);
    ASSERT_NE(MainAdsManagerController::instance.get(), nullptr);
    EXPECT_EQ(Adscaller::instance->object().scene(), &c.tw->keptScene());
    EXPECT_EQ(ReaderXMLController::instance->object().scene(), &c.tw->keptScene());
    EXPECT_EQ(c.sim->loadsStarted("admob-banner"), 1) << "the banner goes up";
    EXPECT_EQ(MainAdsManagerController::instance->lastAdOrder, -1)
        << "no interstitial on the first visit";

    // Back to the main menu later in the run: the same layer, and the menu's interstitial.
    Adscaller* layer = Adscaller::instance.get();
    c.visitMainMenu();
    c.tw.frame();
    EXPECT_EQ(Adscaller::instance.get(), layer);
    EXPECT_EQ(c.tw->findComponents<ReaderXMLController>(true).size(), 1u);
    EXPECT_EQ(c.tw->findComponents<Adscaller>(true).size(), 1u);
    EXPECT_EQ(MainAdsManagerController::instance->lastAdOrder, 0);
}

TEST(AdLayerContent, WithoutAnyNetworkReadyTheHouseAdSceneShowsAndCloses) {
    ContentAds c;
    c.visitMainMenu();
    c.tw.frames(6);
    ASSERT_TRUE(SmartBannerHandler::instance->isBannerOn());
    // Nothing could have loaded yet for order 2 with every network failing.
    for (const char* id : {"netc-interstitial", "fb-interstitial-1", "fb-interstitial-2",
                           "fb-interstitial-3", "admob-interstitial"})
        c.sim->configure(id, {false, 0.1f, "No fill", 0, RewardReport::None});
    FBEventHandler::instance->is_Available_Interest = false;
    NetcEventHandler::instance->LoadInterstitial();
    c.tw.frames(3);
    Adscaller::instance->on_exit_AD();
    EXPECT_EQ(MainAdsManagerController::instance->lastShownBy, "myinster");
    EXPECT_FALSE(SmartBannerHandler::instance->isBannerOn()) << "the banner is hidden";
    Adscaller::instance->on_exit_AD();  // a second request while it loads: still one
    c.tw.frames(10);
    ASSERT_TRUE(c.sceneLoaded("FullScrenInstertitial"));
    EXPECT_EQ(c.tw->findComponents<HouseAdPanel>().size(), 1u);

    c.tw->findComponent<HouseAdPanel>()->Close();
    c.tw.frame();
    EXPECT_FALSE(c.sceneLoaded("FullScrenInstertitial"));
    EXPECT_TRUE(SmartBannerHandler::instance->isBannerOn()) << "the banner is back";
}

TEST(AdLayerContent, TheOtherStartersAndTheMainMenuLoader) {
    ContentAds c;
    // The level screen first (a run started there): it has the reader make the layer.
    SceneObject& reader = c.tw.object("reader");
    reader.setActive(false);
    auto& r = reader.add<ReaderXMLController>();
    std::string err;
    r.adLayer.path = "prefabs/ads/AdLayer.json";
    r.adLayer.ptr = Assets::load<Prefab>(r.adLayer.path, err);
    ReaderXMLController::adLayerCreated = true;  // as though it had been made and lost
    reader.setActive(true);
    EXPECT_EQ(Adscaller::instance.get(), nullptr);
    ReaderXMLController::adLayerCreated = false;
    c.tw->setTimeScale(0);
    c.tw.object("Level").add<LevelSelectionAdStarter>();
    EXPECT_NE(Adscaller::instance.get(), nullptr);
    EXPECT_EQ(c.tw->timeScale(), 1.0f);

    // The gameplay scene puts the banner up at its creation.
    c.tw.object("City").add<GameplayAdStarter>();
    EXPECT_TRUE(SmartBannerHandler::instance->isBannerOn());

    // The main-menu loader asks for nothing on its first showing, then every time.
    SceneObject& menu = c.tw.object("menu");
    menu.add<MainMenuadloader>();
    EXPECT_EQ(MainAdsManagerController::instance->lastAdOrder, -1);
    menu.setActive(false);
    menu.setActive(true);
    EXPECT_EQ(MainAdsManagerController::instance->lastAdOrder, 0);
}

}  // namespace
