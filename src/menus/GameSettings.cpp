#include "menus/GameSettings.h"

#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/browser/Application.h"
#include "platform/store/Prefs.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace sb;

SB_REFLECT(GameSettings, sb::Behaviour) {
    r.required("panel", &GameSettings::panel);
    r.field("volumeSlider", &GameSettings::volumeSlider);
    r.field("volumeText", &GameSettings::volumeText);
    r.field("fullscreenMark", &GameSettings::fullscreenMark);
    r.field("invertMark", &GameSettings::invertMark);
    r.op("OpenSettings", &GameSettings::OpenSettings);
    r.op("CloseSettings", &GameSettings::CloseSettings);
    r.op("SetMasterVolume", &GameSettings::SetMasterVolume);
    r.op("ToggleFullscreen", &GameSettings::ToggleFullscreen);
    r.op("ToggleInvertDrag", &GameSettings::ToggleInvertDrag);
}

float GameSettings::masterVolume() {
    if (!Prefs::HasKey(kMasterVolume)) return 1.0f;
    const int32_t percent = Prefs::GetInt(kMasterVolume);
    return static_cast<float>(percent < 0 ? 0 : (percent > 100 ? 100 : percent)) / 100.0f;
}

bool GameSettings::fullscreen() {
    return Prefs::GetInt(kFullscreen) != 0;
}

bool GameSettings::invertDrag() {
    return Prefs::GetInt(kInvertDrag) != 0;
}

void GameSettings::apply(World& world) {
    AudioMixer::of(world).setMasterVolume(masterVolume());
    // Only a choice the player made: otherwise a window put into fullscreen by its own key
    // would drop back every time the menu shows.
    if (Prefs::HasKey(kFullscreen)) Application::requestFullscreen(fullscreen());
}

void GameSettings::rememberFullscreen(bool on) {
    Prefs::SetInt(kFullscreen, on ? 1 : 0);
}

void GameSettings::onStart() {
    apply(world());
    refresh();
}

void GameSettings::onFrame() {
    // F11 may change the mode while the panel is open.
    SceneObject* m = fullscreenMark.get();
    if (m && m->activeSelf() != fullscreen()) m->setActive(fullscreen());
}

void GameSettings::OpenSettings() {
    refresh();
    if (SceneObject* p = panel.get()) p->setActive(true);
}

void GameSettings::CloseSettings() {
    if (SceneObject* p = panel.get()) p->setActive(false);
}

void GameSettings::SetMasterVolume(float volume) {
    // Whole percents: the store keeps integers. NaN from a broken slider counts as silence.
    const float v = std::isnan(volume) ? 0.0f : (volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume));
    Prefs::SetInt(kMasterVolume, static_cast<int32_t>(std::lround(v * 100.0f)));
    AudioMixer::of(world()).setMasterVolume(masterVolume());
    if (Text* label = volumeText.get()) label->text = formatP0(masterVolume());
}

void GameSettings::ToggleFullscreen() {
    Prefs::SetInt(kFullscreen, fullscreen() ? 0 : 1);
    Application::requestFullscreen(fullscreen());
    refresh();
}

void GameSettings::ToggleInvertDrag() {
    Prefs::SetInt(kInvertDrag, invertDrag() ? 0 : 1);
    refresh();
}

void GameSettings::refresh() {
    if (Slider* s = volumeSlider.get()) s->setValueWithoutNotify(masterVolume());
    if (Text* label = volumeText.get()) label->text = formatP0(masterVolume());
    if (SceneObject* m = fullscreenMark.get()) m->setActive(fullscreen());
    if (SceneObject* m = invertMark.get()) m->setActive(invertDrag());
}
