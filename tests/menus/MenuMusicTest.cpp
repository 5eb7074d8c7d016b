// The menus' music goes on from one menu screen to the next without starting over, and stops
// when a screen that is no menu comes up.
#include <gtest/gtest.h>

#include "menus/MenuMusic.h"
#include "menus/MenuRig.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace {

// Opens the real menu scenes one after the other and follows a single MenuMusic object through
// them. The pointer and the voice number taken on the first screen are the reference: if both are
// unchanged later, the track was neither replaced nor restarted. The last step opens a scene
// outside the menus and expects the object and its voice to be gone.
TEST(MenuMusic, OneTrackPlaysThroughTheMenuScreensAndEndsOutsideThem) {
    menus_test::FreshInstall install{sb::test::contentRoots()};
    sb::test::TestWorld tw;
    auto& mixer = sb::AudioMixer::of(tw.world());
    mixer.useManualMixing();
    ASSERT_TRUE(menus_test::open(tw, "MainMenu"));
    tw.frame();
    MenuMusic* music = MenuMusic::playing();
    ASSERT_TRUE(music);
    auto* source = music->component<sb::AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->clip.path, "audio/music_menu.wav");
    EXPECT_EQ(source->audioGroup(), sb::AudioGroup::Music);
    EXPECT_TRUE(source->isPlaying());
    const uint64_t voice = source->mainVoice();

    // Ends on the screen the music began with, so coming back to it must not add a second copy
    // either.
    for (const char* screen : {"Player_Selection", "Mode", "Level", "MainMenu"}) {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(menus_test::open(tw, screen));
        tw.frames(2);
        EXPECT_EQ(MenuMusic::playing(), music) << "the same copy goes on";
        EXPECT_EQ(tw.world().findComponents<MenuMusic>(true).size(), 1u);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->mainVoice(), voice) << "not started over";
    }

    ASSERT_TRUE(menus_test::open(tw, "Start"));
    tw.frames(2);
    EXPECT_EQ(MenuMusic::playing(), nullptr);
    // Looks at the mixer as well as the object, since a voice could sound on after its owner is
    // gone.
    for (const auto& v : mixer.voices())
        EXPECT_NE(v.group, sb::AudioGroup::Music) << "no music outside the menus";
}

}  // namespace
