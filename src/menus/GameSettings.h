#pragma once

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Slider;
class Text;
class World;
}  // namespace sb

// The player's settings: the volumes (master, and music, effects and ambience under it),
// fullscreen and inverted camera drags, kept in the persistent store under keys of their own
// (a "Settings." prefix that none of the progress keys use), and the main menu's panel that
// changes them.
class GameSettings : public sb::Behaviour {
  public:
    static constexpr std::string_view kMasterVolume = "Settings.MasterVolume";  // 0..100
    static constexpr std::string_view kMusicVolume = "Settings.MusicVolume";    // 0..100
    static constexpr std::string_view kEffectsVolume = "Settings.EffectsVolume";
    static constexpr std::string_view kAmbienceVolume = "Settings.AmbienceVolume";
    static constexpr std::string_view kFullscreen = "Settings.Fullscreen";  // 0 or 1
    static constexpr std::string_view kInvertDrag = "Settings.InvertDrag";  // 0 or 1

    // The stored values; an absent volume is full volume, and any value out of range reads
    // as the nearest one in range.
    static float masterVolume();  // 0..1
    static float musicVolume();
    static float effectsVolume();
    static float ambienceVolume();
    static bool fullscreen();
    static bool invertDrag();
    // Hands the stored volumes and screen mode to the platform.
    static void apply(sb::World& world);
    // Keeps a screen mode the player chose outside the panel (F11), so the panel shows it
    // and the next start opens in it.
    static void rememberFullscreen(bool on);
    // The volumes alone (at start, before any scene shows).
    static void applyVolumes(sb::World& world);

    sb::Ref<sb::SceneObject> panel;
    sb::Ref<sb::Slider> volumeSlider;
    sb::Ref<sb::Text> volumeText;
    sb::Ref<sb::Slider> musicSlider;
    sb::Ref<sb::Text> musicText;
    sb::Ref<sb::Slider> effectsSlider;
    sb::Ref<sb::Text> effectsText;
    sb::Ref<sb::Slider> ambienceSlider;
    sb::Ref<sb::Text> ambienceText;
    sb::Ref<sb::SceneObject> fullscreenMark;
    sb::Ref<sb::SceneObject> invertMark;

    // Buttons and the volume sliders.
    void OpenSettings();
    void CloseSettings();
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void SetAmbienceVolume(float volume);
    void ToggleFullscreen();
    void ToggleInvertDrag();

    void onStart() override;
    void onFrame() override;

  private:
    void refresh();
    void setVolume(std::string_view key, float volume, const sb::Ref<sb::Text>& label);
};
