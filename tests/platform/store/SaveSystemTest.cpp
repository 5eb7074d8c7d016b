// The game saves at the end of each frame: what one frame changes reaches the disk together,
// before the frame is drawn and before a scene switch, and a failing save is retried at most
// once a second and reported to whoever shows it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SaveSystem.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using storetest::readBytes;
using storetest::TempDir;

std::optional<Store::Values> onDisk(const TempDir& dir) {
    auto bytes = readBytes(dir.file());
    if (!bytes) return std::nullopt;
    return Store::parse(*bytes);
}

struct Writer : Behaviour {
    std::function<void()> each;
    void onFrame() override {
        if (each) each();
    }
};

// Reads the disk as the frame is drawn.
struct DrawProbe : WorldSystem {
    std::function<void()> atDraw;
    void onRender(World&) override {
        if (atDraw) atDraw();
    }
};

class SavedByTheFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogEcho(false);
        store = std::make_shared<Store>(dir.path());
        Prefs::install(store);
        SaveSystem::of(tw.world());
        probe = &tw->addSystem<DrawProbe>();
        writer = &tw.add<Writer>("writer");
        SaveFile::setFaultHook([this](SaveFile::Step step, const std::filesystem::path&) {
            if (step == SaveFile::Step::Create) ++saves;
            return failWith;
        });
    }
    void TearDown() override {
        SaveFile::setFaultHook(nullptr);
        Prefs::install(nullptr);
        setLogEcho(true);
    }

    TempDir dir;
    std::shared_ptr<Store> store;
    test::TestWorld tw;
    DrawProbe* probe = nullptr;
    Writer* writer = nullptr;
    int saves = 0;
    int failWith = 0;
};

TEST_F(SavedByTheFrame, WhatAFrameChangesIsOneSaveMadeBeforeTheFrameIsDrawn) {
    tw.frame();
    saves = 0;
    std::optional<Store::Values> drawn;
    writer->each = [&] {
        Prefs::SetInt("Tank1", 6);
        EXPECT_EQ(Prefs::GetInt("Tank1"), 6);  // read back at once
        Prefs::SetInt("LevelOpen", 2);
        EXPECT_EQ(onDisk(dir), std::nullopt);  // not yet
        writer->each = nullptr;
    };
    probe->atDraw = [&] { drawn = onDisk(dir); };
    tw.frame();
    EXPECT_EQ(drawn, (Store::Values{{"LevelOpen", 2}, {"Tank1", 6}}));
    EXPECT_EQ(saves, 1);
    tw.frames(5);
    EXPECT_EQ(saves, 1);  // nothing changed since
}

// A scene switch runs at the end of the frame; the changes made before it are saved before
// it, and what the switch itself writes (a new screen clamping a key) before the draw.
TEST_F(SavedByTheFrame, ChangesAreSavedBeforeASceneSwitchAndTheSwitchsOwnBeforeTheDraw) {
    std::optional<Store::Values> atSwitch, drawn;
    writer->each = [&] {
        Prefs::SetInt("Total_Currency", 20);
        Prefs::SetInt("car1", 1);
        tw->atEndOfFrame([&] {
            atSwitch = onDisk(dir);
            Prefs::SetInt("MyPlayers", 0);
        });
        writer->each = nullptr;
    };
    probe->atDraw = [&] { drawn = onDisk(dir); };
    tw.frame();
    EXPECT_EQ(atSwitch, (Store::Values{{"Total_Currency", 20}, {"car1", 1}}));
    EXPECT_EQ(drawn, (Store::Values{{"MyPlayers", 0}, {"Total_Currency", 20}, {"car1", 1}}));
}

TEST_F(SavedByTheFrame, AFailingSaveIsTriedOnceASecondAndWatchersHearOfItUntilItWorks) {
    std::vector<std::string> told;
    SaveSystem::of(tw.world()).watch([&](const std::string& problem) { told.push_back(problem); });
    ASSERT_EQ(told, std::vector<std::string>{""});
    failWith = ENOSPC;
    Prefs::SetInt("Tank1", 2);
    tw.frame();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("the disk is full"), std::string::npos) << told[1];
    Prefs::SetInt("Tank1", 3);
    tw.seconds(3.0);
    // The first try, then one a second: never more than four in three seconds.
    EXPECT_GE(saves, 3);
    EXPECT_LE(saves, 4);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(Prefs::GetInt("Tank1"), 3);
    EXPECT_EQ(onDisk(dir), std::nullopt);

    failWith = 0;
    tw.seconds(1.0);
    EXPECT_EQ(onDisk(dir), (Store::Values{{"Tank1", 3}}));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2], "");
}

}  // namespace
}  // namespace sb
