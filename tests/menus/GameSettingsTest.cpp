// The player's settings: their own keys in the store, the volume on the mixer, the fullscreen
// request to the window, inverted camera drags, and the main menu's panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cameras/OrbitDrag.h"
#include "menus/GameSettings.h"
#include "menus/MenuRig.h"
#include "platform/audio/AudioMixer.h"
#include "platform/packages/browser/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "state/PrefsKeys.h"

namespace {

using sb::Prefs;

// Exercises GameSettings from both sides: a test calls its methods, or writes keys into Prefs,
// then reads the result back from the store, the mixer, the label, the marks and the fullscreen
// request. The fixture builds the widgets, and open() wires them to a new component and runs one
// frame. Keys written before open() test what is applied at start; keys written after it test
// reads made on demand. The store, the content roots and the fullscreen request outlive a single
// world, so they are reset around a test. The last test goes through the real main menu with
// presses and touches.
struct Settings : ::testing::Test {
    // Members are built in this order, so the store and content roots are reset before the world
    // exists, and the references below need the world. Destruction runs backwards: the world goes
    // first, then the roots and store are put back.
    menus_test::FreshInstall install;
    sb::test::TestWorld tw;
    sb::SceneObject& panel = tw.object("panel");
    sb::Slider& slider = tw.object("slider").add<sb::Slider>();
    sb::Text& value = tw.object("value").add<sb::Text>();
    sb::SceneObject& fullMark = tw.object("fullMark");
    sb::SceneObject& invertMark = tw.object("invertMark");
    GameSettings* settings = nullptr;

    // Taking the request also empties it, so one left over from an earlier test cannot be mistaken
    // for one made here. TearDown does the same for whatever runs next.
    void SetUp() override { (void)sb::Application::takeFullscreenRequest(); }
    void TearDown() override { (void)sb::Application::takeFullscreenRequest(); }
    // Called by the tests and not from SetUp, so that a test can first put values in the store or
    // the mixer. The references are set after add() has returned, so it takes the frame at the end
    // for the component to fill the slider, label and marks.
    void open() {
        panel.setActive(false);
        settings = &tw.add<GameSettings>("settings");
        settings->panel = &panel;
        settings->volumeSlider = &slider;
        settings->volumeText = &value;
        settings->fullscreenMark = &fullMark;
        settings->invertMark = &invertMark;
        tw.frame();
    }
    float mixerVolume() { return sb::AudioMixer::of(tw.world()).masterVolume(); }
};

TEST(SettingsKeys, NeverCollideWithTheGamesKeys) {
    for (std::string_view key :
         {GameSettings::kMasterVolume, GameSettings::kMusicVolume, GameSettings::kEffectsVolume,
          GameSettings::kAmbienceVolume, GameSettings::kFullscreen, GameSettings::kInvertDrag}) {
        EXPECT_TRUE(sb::Store::validKey(key)) << key;
        // Compares the part of the key before its first dot. A key without a dot is compared
        // whole, because find() then returns npos and substr() takes everything.
        for (std::string_view game : PrefsKeys::all())
            EXPECT_NE(key.substr(0, key.find('.')), game) << key;
        // The numbered progress keys are "car" and "Tank" followed by digits only.
        EXPECT_NE(key.substr(0, 3), "car");
        // Stricter than the numbering needs: a settings key that merely began with these four
        // letters would fail too, digits or not.
        EXPECT_NE(key.substr(0, 4), "Tank");
    }
}

TEST_F(Settings, AFreshInstallPlaysAtFullVolumeWindowedWithNormalDrags) {
    // Moves the mixer away from full volume first. Otherwise the check below could not tell a
    // volume that was applied from one that had been 1 from the beginning.
    sb::AudioMixer::of(tw.world()).setMasterVolume(0.2f);
    open();
    EXPECT_FLOAT_EQ(GameSettings::masterVolume(), 1);
    EXPECT_FLOAT_EQ(mixerVolume(), 1);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_EQ(value.text, "100%");
    EXPECT_FALSE(fullMark.activeSelf());
    EXPECT_FALSE(invertMark.activeSelf());
    // Nothing chosen, nothing asked of the window.
    EXPECT_FALSE(sb::Application::takeFullscreenRequest().has_value());
    // Reading the default must not write it: the key stays absent until the player chooses
    // something.
    EXPECT_FALSE(Prefs::HasKey(GameSettings::kMasterVolume));
}

TEST_F(Settings, VolumeIsStoredInWholePercentsAndReachesTheMixer) {
    open();
    struct Case {
        // The value as a slider would hand it over, from 0 to 1, though the cases also go outside
        // that range.
        float set;
        int stored;
    };
    // Values below 0 and above 1 go to the nearest end, and a NaN is stored as 0. The last case
    // shows rounding: 0.555 is 55.5 percent and is stored as 56, where cutting off would give 55.
    for (Case c : {Case{0.37f, 37},
                   {0.0f, 0},
                   {1.0f, 100},
                   {-1.0f, 0},
                   {2.5f, 100},
                   {std::nanf(""), 0},
                   {0.555f, 56}}) {
        SCOPED_TRACE(c.set);
        settings->SetMasterVolume(c.set);
        EXPECT_EQ(Prefs::GetInt(GameSettings::kMasterVolume), c.stored);
        // The mixer gets the stored percent and not the raw argument: setting 0.555 gives 0.56
        // here. What is heard now is therefore the same as what a later start reads back from the
        // store.
        EXPECT_FLOAT_EQ(mixerVolume(), static_cast<float>(c.stored) / 100.0f);
        EXPECT_EQ(value.text, std::to_string(c.stored) + "%");
    }
    // Stored values from outside the range read as the nearest end.
    Prefs::SetInt(GameSettings::kMasterVolume, 250);
    // SetInt goes round the setter and its limits, so this proves that the read has a limit of its
    // own: 250 reads as 1 and, below, -5 reads as 0.
    EXPECT_FLOAT_EQ(GameSettings::masterVolume(), 1);
    Prefs::SetInt(GameSettings::kMasterVolume, -5);
    EXPECT_FLOAT_EQ(GameSettings::masterVolume(), 0);
}

TEST_F(Settings, MusicEffectsAndAmbienceHaveVolumesOfTheirOwnOnTheMixer) {
    sb::Slider& musicSlider = tw.object("musicSlider").add<sb::Slider>();
    sb::Text& musicValue = tw.object("musicValue").add<sb::Text>();
    // Written before open(), so it is the start of the component, and no setter, that has to bring
    // it to the mixer.
    Prefs::SetInt(GameSettings::kMusicVolume, 30);
    Prefs::SetInt(GameSettings::kAmbienceVolume, 250);  // out of range: the nearest end
    open();
    // Wired only after the first frame. The start has thus applied the music volume without a
    // music slider, and it is OpenSettings() below that fills slider and label from the store.
    settings->musicSlider = &musicSlider;
    settings->musicText = &musicValue;
    auto& mixer = sb::AudioMixer::of(tw.world());
    EXPECT_FLOAT_EQ(mixer.groupVolume(sb::AudioGroup::Music), 0.3f) << "applied at start";
    EXPECT_FLOAT_EQ(mixer.groupVolume(sb::AudioGroup::Effects), 1) << "absent: full";
    EXPECT_FLOAT_EQ(mixer.groupVolume(sb::AudioGroup::Ambience), 1);
    settings->OpenSettings();
    EXPECT_FLOAT_EQ(musicSlider.value(), 0.3f);
    EXPECT_EQ(musicValue.text, "30%");

    // One row per setter. The lambdas capture nothing, so they convert to plain function pointers
    // and a single loop can run the same checks on the three groups.
    const struct {
        void (*set)(GameSettings&, float);
        std::string_view key;
        sb::AudioGroup group;
    } rows[] = {
        {[](GameSettings& s, float v) { s.SetMusicVolume(v); }, GameSettings::kMusicVolume,
         sb::AudioGroup::Music},
        {[](GameSettings& s, float v) { s.SetEffectsVolume(v); }, GameSettings::kEffectsVolume,
         sb::AudioGroup::Effects},
        {[](GameSettings& s, float v) { s.SetAmbienceVolume(v); }, GameSettings::kAmbienceVolume,
         sb::AudioGroup::Ambience},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key));
        // No slider or label is wired for effects and ambience in this test, so their setters must
        // also work with those references empty.
        row.set(*settings, 0.0f);
        EXPECT_EQ(Prefs::GetInt(row.key), 0);
        EXPECT_FLOAT_EQ(mixer.groupVolume(row.group), 0);
        row.set(*settings, std::nanf(""));
        EXPECT_EQ(Prefs::GetInt(row.key), 0);
        row.set(*settings, 0.64f);
        EXPECT_EQ(Prefs::GetInt(row.key), 64);
        EXPECT_FLOAT_EQ(mixer.groupVolume(row.group), 0.64f);
        // Checked in each round, so a setter that wrote to the master by mistake is named by the
        // trace of its row.
        EXPECT_FLOAT_EQ(mixerVolume(), 1) << "the master volume is left alone";
    }
    // The music row was the last to touch this label, with 0.64; the effects and ambience rows
    // after it also set 0 and 0.64 but have no label here.
    EXPECT_EQ(musicValue.text, "64%");
    EXPECT_EQ(value.text, "100%") << "the master's label is left alone";
}

TEST_F(Settings, ASavedVolumeAndScreenModeApplyWhenTheMenuStarts) {
    Prefs::SetInt(GameSettings::kMasterVolume, 40);
    Prefs::SetInt(GameSettings::kFullscreen, 1);
    Prefs::SetInt(GameSettings::kInvertDrag, 1);
    open();
    EXPECT_FLOAT_EQ(mixerVolume(), 0.4f);
    EXPECT_FLOAT_EQ(slider.value(), 0.4f);
    // Compared as an optional, which keeps three answers apart: no request, a request for a window
    // (false) and a request for fullscreen (true).
    EXPECT_EQ(sb::Application::takeFullscreenRequest(), std::optional<bool>(true));
    EXPECT_FALSE(sb::Application::takeFullscreenRequest().has_value());  // taken once
    EXPECT_TRUE(fullMark.activeSelf());
    EXPECT_TRUE(invertMark.activeSelf());
}

TEST_F(Settings, TogglesFlipTheirKeyAndTheirMark) {
    open();
    // The key is absent at this point and counts as off, so the first toggle stores 1.
    settings->ToggleFullscreen();
    EXPECT_EQ(Prefs::GetInt(GameSettings::kFullscreen), 1);
    EXPECT_EQ(sb::Application::takeFullscreenRequest(), std::optional<bool>(true));
    EXPECT_TRUE(fullMark.activeSelf());
    settings->ToggleFullscreen();
    EXPECT_EQ(Prefs::GetInt(GameSettings::kFullscreen), 0);
    // Going back to a window is a request as well. An empty optional here would mean that the
    // window had not been asked to change.
    EXPECT_EQ(sb::Application::takeFullscreenRequest(), std::optional<bool>(false));
    EXPECT_FALSE(fullMark.activeSelf());
    settings->ToggleInvertDrag();
    EXPECT_TRUE(GameSettings::invertDrag());
    EXPECT_TRUE(invertMark.activeSelf());
    settings->ToggleInvertDrag();
    EXPECT_FALSE(GameSettings::invertDrag());
    // Progress is untouched.
    for (std::string_view game : PrefsKeys::all())
        EXPECT_FALSE(Prefs::HasKey(game)) << game;
}

// F11 switches the window itself; the game keeps that as the player's choice, so the box on
// the open panel shows it at once and the next start opens in that mode.
TEST_F(Settings, F11IsKeptAsThePlayersChoiceAndTheBoxFollowsIt) {
    open();
    settings->OpenSettings();
    // The callback gets nothing but the new mode. It has no component to work on, which is why it
    // can only store the choice and leave the box to the component.
    sb::Application::onFullscreenChosen(&GameSettings::rememberFullscreen);
    // Plays the window's part: it reports that the mode has already changed.
    sb::Application::fullscreenChosen(true);
    EXPECT_TRUE(GameSettings::fullscreen());
    EXPECT_FALSE(sb::Application::takeFullscreenRequest().has_value())
        << "the window is already there: nothing to ask of it";
    // The mark follows in the next frame, when the component on the open panel looks at the stored
    // choice again; right after the callback it may still show the old state.
    tw.frame();
    EXPECT_TRUE(fullMark.activeSelf());
    sb::Application::fullscreenChosen(false);
    tw.frame();
    EXPECT_FALSE(GameSettings::fullscreen());
    EXPECT_FALSE(fullMark.activeSelf());
    // The callback is shared by the whole process and would outlive this test, so it has to be
    // taken out again. The store then keeps the false from the call before.
    sb::Application::onFullscreenChosen(nullptr);
    sb::Application::fullscreenChosen(true);  // no one listening: nothing happens
    EXPECT_FALSE(GameSettings::fullscreen());
}

TEST_F(Settings, OpenAndClose) {
    open();
    settings->OpenSettings();
    EXPECT_TRUE(panel.activeSelf());
    settings->CloseSettings();
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(Settings, InvertedDragsTurnTheOrbitTheOtherWay) {
    auto& input = sb::Input::of(tw.world());
    input.setScreenSize(800, 480);
    // Two moves in two frames: the first puts the pointer at a known start, the second makes the
    // drag of 40 to the right and 20 towards smaller y. On the second call the jump back to the
    // start is used up by the first frame, so it does not leak into the result.
    auto dragRight = [&] {
        input.injectPointerMove({400, 240});
        tw.frame();
        input.injectPointerMove({440, 220});
        tw.frame();
        return OrbitDrag::read(tw.world());
    };
    const OrbitDrag normal = dragRight();
    // Both parts must be non-zero, or the comparison with the negated values below would hold for
    // a drag that did nothing. Note the sign: y falls from 240 to 220 and dy comes out positive.
    ASSERT_GT(normal.dx, 0);
    ASSERT_GT(normal.dy, 0);
    // Written straight to the store with no GameSettings in this world: the drag code picks the
    // setting up by itself at the next read.
    Prefs::SetInt(GameSettings::kInvertDrag, 1);
    const OrbitDrag inverted = dragRight();
    EXPECT_FLOAT_EQ(inverted.dx, -normal.dx);
    EXPECT_FLOAT_EQ(inverted.dy, -normal.dy);
}

TEST(SettingsScene, TheMainMenuPanelOpensSetsTheVolumeAndCloses) {
    // Uses the content roots of the test support in place of the small menu fixture, so the paths
    // below are those of the real scene.
    menus_test::FreshInstall install{sb::test::contentRoots()};
    sb::test::TestWorld tw;
    sb::Input::of(tw.world()).setScreenSize(800, 480);
    ASSERT_TRUE(menus_test::open(tw, "MainMenu"));
    sb::Scene& scene = *tw->activeScene();
    auto& ui = sb::UiSystem::of(tw.world());
    // A failed ASSERT inside a lambda leaves the lambda only, so the test itself would go on with
    // the next step. Reachability is checked before the click, so a covered button fails here even
    // if click() would accept it.
    auto press = [&](const char* path) {
        sb::SceneObject* o = scene.findPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(ui.reachable(tw.world(), *o->component<sb::Button>())) << path;
        ASSERT_TRUE(ui.click(*o->component<sb::Button>()));
        tw.frames(2);
    };
    press("/Canvas/Settings");
    EXPECT_TRUE(scene.findPath("/Canvas/SettingsPanel")->activeSelf());
    // A finger on the volume bar at a quarter of its length.
    auto* bar = scene.findPath("/Canvas/SettingsPanel/Box/Volume/Slider");
    auto corners = ui.screenCorners(tw.world(), *bar);
    ASSERT_TRUE(corners.has_value());
    // Corner 0 to corner 1 runs along the bar and corner 0 to corner 3 across it. The point is a
    // quarter along and half way across: a bar from x 100 to x 500 is touched at x 200.
    const sb::Vec2 at = (*corners)[0] + ((*corners)[1] - (*corners)[0]) * 0.25f +
                        ((*corners)[3] - (*corners)[0]) * 0.5f;
    auto& input = sb::Input::of(tw.world());
    // Down and up go into separate frames, so the interface sees a press before it sees the
    // release.
    input.injectTouchDown(1, at);
    tw.frame();
    input.injectTouchUp(1, at);
    tw.frame();
    EXPECT_NEAR(Prefs::GetInt(GameSettings::kMasterVolume), 25, 2);
    EXPECT_NEAR(sb::AudioMixer::of(tw.world()).masterVolume(), 0.25f, 0.02f);
    // The music, effects and ambience bars below it, each down to nothing at its left end.
    const struct {
        const char* bar;
        std::string_view key;
        sb::AudioGroup group;
    } bars[] = {
        {"/Canvas/SettingsPanel/Box/Music/Slider", GameSettings::kMusicVolume,
         sb::AudioGroup::Music},
        {"/Canvas/SettingsPanel/Box/Effects/Slider", GameSettings::kEffectsVolume,
         sb::AudioGroup::Effects},
        {"/Canvas/SettingsPanel/Box/Ambience/Slider", GameSettings::kAmbienceVolume,
         sb::AudioGroup::Ambience},
    };
    // Finger 1 was used on the volume bar; a new number for each bar keeps the touches apart.
    int finger = 2;
    for (const auto& b : bars) {
        SCOPED_TRACE(b.bar);
        auto* slider = scene.findPath(b.bar);
        ASSERT_NE(slider, nullptr);
        auto c = ui.screenCorners(tw.world(), *slider);
        ASSERT_TRUE(c.has_value());
        // Half way across the bar but 5 percent of its length before its left end. For a bar from
        // x 100 to x 500 that is x 80.
        const sb::Vec2 left = (*c)[0] + ((*c)[3] - (*c)[0]) * 0.5f - ((*c)[1] - (*c)[0]) * 0.05f;
        // The touch begins on the bar, at 45 percent of its length (x 280 in the same example),
        // and is then dragged out past the end. Starting outside would not take hold of the bar.
        input.injectTouchDown(finger, left + ((*c)[1] - (*c)[0]) * 0.5f);
        tw.frame();
        input.injectTouchMove(finger, left);
        tw.frame();
        input.injectTouchUp(finger, left);
        tw.frame();
        ++finger;
        // Exactly 0, with no tolerance as for the quarter above, because the finger ends beyond
        // the bar and the value stops at its end.
        EXPECT_EQ(Prefs::GetInt(b.key), 0);
        EXPECT_FLOAT_EQ(sb::AudioMixer::of(tw.world()).groupVolume(b.group), 0);
    }
    EXPECT_NEAR(Prefs::GetInt(GameSettings::kMasterVolume), 25, 2) << "the master stays";
    press("/Canvas/SettingsPanel/Box/InvertDrag/Box");
    EXPECT_TRUE(GameSettings::invertDrag());
    press("/Canvas/SettingsPanel/Box/Close");
    EXPECT_FALSE(scene.findPath("/Canvas/SettingsPanel")->activeSelf());
    // The counterpart of opening the panel: with it closed, the menu's own buttons can be pressed
    // again.
    EXPECT_TRUE(ui.reachable(tw.world(), *scene.findPath("/Canvas/Play")->component<sb::Button>()));
}

}  // namespace
