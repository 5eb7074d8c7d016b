/*
 * Keeps the player's volume, fullscreen and drag choices in the preference store and mirrors them
 * to the audio mixer, the window and the settings panel. The store is the single source of truth:
 * setters write it first, and the mixer, labels, sliders and ticks are then filled by reading it
 * back. Because of that, the write has to come before any apply or refresh call. The static part
 * works without a panel, while the member part serves the buttons and sliders of one scene.
 */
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

// Only the panel is registered as required. Sliders, labels and ticks are plain fields that a
// scene may leave unset, which is why the code below tests each reference before using it.
SB_REFLECT(GameSettings, sb::Behaviour) {
    r.required("panel", &GameSettings::panel)
        .describe("The settings panel that OpenSettings shows");
    r.field("volumeSlider", &GameSettings::volumeSlider).describe("Slider of the master volume");
    r.field("volumeText", &GameSettings::volumeText)
        .describe("Label of the master volume, in percent");
    r.field("musicSlider", &GameSettings::musicSlider).describe("Slider of the music volume");
    r.field("musicText", &GameSettings::musicText)
        .describe("Label of the music volume, in percent");
    r.field("effectsSlider", &GameSettings::effectsSlider).describe("Slider of the effects volume");
    r.field("effectsText", &GameSettings::effectsText)
        .describe("Label of the effects volume, in percent");
    r.field("ambienceSlider", &GameSettings::ambienceSlider)
        .describe("Slider of the ambience volume");
    r.field("ambienceText", &GameSettings::ambienceText)
        .describe("Label of the ambience volume, in percent");
    r.field("fullscreenMark", &GameSettings::fullscreenMark)
        .describe("The tick shown while fullscreen is on");
    r.field("invertMark", &GameSettings::invertMark)
        .describe("The tick shown while camera drags are inverted");
    r.op("OpenSettings", &GameSettings::OpenSettings)
        .describe("Shows the settings panel with the saved values");
    r.op("CloseSettings", &GameSettings::CloseSettings).describe("Hides the settings panel");
    r.op("SetMasterVolume", &GameSettings::SetMasterVolume)
        .describe("Sets and saves the master volume (0-1; a slider)");
    r.op("SetMusicVolume", &GameSettings::SetMusicVolume)
        .describe("Sets and saves the music volume (0-1; a slider)");
    r.op("SetEffectsVolume", &GameSettings::SetEffectsVolume)
        .describe("Sets and saves the effects volume (0-1; a slider)");
    r.op("SetAmbienceVolume", &GameSettings::SetAmbienceVolume)
        .describe("Sets and saves the ambience volume (0-1; a slider)");
    r.op("ToggleFullscreen", &GameSettings::ToggleFullscreen)
        .describe("Switches fullscreen on or off and keeps the choice for the next start");
    r.op("ToggleInvertDrag", &GameSettings::ToggleInvertDrag)
        .describe("Turns camera drags the other way round, or back");
}

namespace {

// A stored percentage; absent is full volume.
float storedVolume(std::string_view key) {
    // A stored 0 is a real choice, silence, so absence is recognised by the missing key and not by
    // the value.
    if (!Prefs::HasKey(key)) return 1.0f;
    const int32_t percent = Prefs::GetInt(key);
    // The clamp works on the integer before the division: 37 gives 0.37, 130 gives 1.0 and -5
    // gives 0.0.
    return static_cast<float>(percent < 0 ? 0 : (percent > 100 ? 100 : percent)) / 100.0f;
}

}  // namespace

float GameSettings::masterVolume() {
    return storedVolume(kMasterVolume);
}

float GameSettings::musicVolume() {
    return storedVolume(kMusicVolume);
}

float GameSettings::effectsVolume() {
    return storedVolume(kEffectsVolume);
}

float GameSettings::ambienceVolume() {
    return storedVolume(kAmbienceVolume);
}

bool GameSettings::fullscreen() {
    return Prefs::GetInt(kFullscreen) != 0;
}

bool GameSettings::invertDrag() {
    return Prefs::GetInt(kInvertDrag) != 0;
}

// Takes no values from the caller: all four volumes are read from the store again, so a change
// reaches the mixer only once it has been saved. Setting the ones that did not change again keeps
// a single path for start and for slider moves.
void GameSettings::applyVolumes(World& world) {
    AudioMixer& mixer = AudioMixer::of(world);
    mixer.setMasterVolume(masterVolume());
    mixer.setGroupVolume(AudioGroup::Music, musicVolume());
    mixer.setGroupVolume(AudioGroup::Effects, effectsVolume());
    mixer.setGroupVolume(AudioGroup::Ambience, ambienceVolume());
}

void GameSettings::apply(World& world) {
    applyVolumes(world);
    // Only a choice the player made: otherwise a window put into fullscreen by its own key
    // would drop back every time the menu shows.
    if (Prefs::HasKey(kFullscreen)) Application::requestFullscreen(fullscreen());
}

// Only records the mode and does not ask the platform for it, since the window has already
// changed. An open panel picks the new value up in onFrame.
void GameSettings::rememberFullscreen(bool on) {
    Prefs::SetInt(kFullscreen, on ? 1 : 0);
}

// Runs even if the panel is never opened, so the saved choices take effect as soon as the
// component starts.
void GameSettings::onStart() {
    apply(world());
    refresh();
}

void GameSettings::onFrame() {
    // F11 may change the mode while the panel is open.
    SceneObject* m = fullscreenMark.get();
    // The tick is compared with the store first, so it is switched only in a frame where the two
    // differ.
    if (m && m->activeSelf() != fullscreen()) m->setActive(fullscreen());
}

// The widgets are refreshed before the panel is shown, so it does not appear with the values of an
// earlier visit.
void GameSettings::OpenSettings() {
    refresh();
    if (SceneObject* p = panel.get()) p->setActive(true);
}

void GameSettings::CloseSettings() {
    if (SceneObject* p = panel.get()) p->setActive(false);
}

// This setter and the three below differ only in the key and label they pair. The slider is not
// written back, as it is normally the source of the value.
void GameSettings::SetMasterVolume(float volume) {
    setVolume(kMasterVolume, volume, volumeText);
}

void GameSettings::SetMusicVolume(float volume) {
    setVolume(kMusicVolume, volume, musicText);
}

void GameSettings::SetEffectsVolume(float volume) {
    setVolume(kEffectsVolume, volume, effectsText);
}

void GameSettings::SetAmbienceVolume(float volume) {
    setVolume(kAmbienceVolume, volume, ambienceText);
}

// Limits, rounds, saves, applies and relabels one volume. A slider at 0.376 is stored as 38, so
// the mixer and the label both get 0.38 and not the raw position.
void GameSettings::setVolume(std::string_view key, float volume, const Ref<Text>& label) {
    // Whole percents: the store keeps integers. NaN from a broken slider counts as silence.
    const float v = std::isnan(volume) ? 0.0f : (volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume));
    // The value lies in 0..1 here, so the product stays within 0..100 and the cast cannot
    // overflow. Rounding matters: cutting 37.6 off would store 37.
    Prefs::SetInt(key, static_cast<int32_t>(std::lround(v * 100.0f)));
    // Has to follow the write above; earlier, the mixer would be given the previous volume.
    applyVolumes(world());
    // The label shows the value read back from the store, so it agrees with what the next start
    // will load.
    if (Text* t = label.get()) t->text = formatP0(storedVolume(key));
}

// The two fullscreen() calls see different values: the first reads the old choice, the second the
// one just written. From a stored 0 this writes 1 and then requests fullscreen on.
void GameSettings::ToggleFullscreen() {
    Prefs::SetInt(kFullscreen, fullscreen() ? 0 : 1);
    Application::requestFullscreen(fullscreen());
    refresh();
}

// Nothing is handed to the platform here; the choice lives in the store, where invertDrag() reads
// it.
void GameSettings::ToggleInvertDrag() {
    Prefs::SetInt(kInvertDrag, invertDrag() ? 0 : 1);
    refresh();
}

// Brings every widget in line with the store. A missing slider, label or tick is skipped without
// affecting the others.
void GameSettings::refresh() {
    // The rows hold references to the members, not copies, and last only for this call.
    const struct {
        const Ref<Slider>& slider;
        const Ref<Text>& label;
        float value;
    } rows[] = {
        {volumeSlider, volumeText, masterVolume()},
        {musicSlider, musicText, musicVolume()},
        {effectsSlider, effectsText, effectsVolume()},
        {ambienceSlider, ambienceText, ambienceVolume()},
    };
    for (const auto& row : rows) {
        // The quiet setter keeps a refresh from triggering the slider's own handler, which would
        // save the volume again and create keys for volumes the player never touched.
        if (Slider* s = row.slider.get()) s->setValueWithoutNotify(row.value);
        if (Text* t = row.label.get()) t->text = formatP0(row.value);
    }
    if (SceneObject* m = fullscreenMark.get()) m->setActive(fullscreen());
    if (SceneObject* m = invertMark.get()) m->setActive(invertDrag());
}
