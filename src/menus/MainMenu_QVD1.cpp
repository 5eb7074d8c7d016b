/*
 * Handles the main menu's buttons. Play starts a background load and keeps its handle to hold off
 * repeated presses, while the exit dialog and the three menu buttons are shown in turn, so that
 * one replaces the other. Quitting and opening web pages are passed straight to the platform.
 */
#include "menus/MainMenu_QVD1.h"

#include "platform/content/SceneManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/browser/Application.h"
#include "platform/packages/browser/Browser.h"

using namespace sb;

SB_REFLECT(MainMenu_QVD1, sb::Behaviour) {
    r.required("dialogexit", &MainMenu_QVD1::dialogexit).describe("The \"quit the game?\" dialog");
    r.required("play", &MainMenu_QVD1::play).describe("The play button");
    r.required("feedback", &MainMenu_QVD1::feedback).describe("The feedback button");
    r.required("exitbt", &MainMenu_QVD1::exitbt).describe("The exit button");
    r.op("Play", &MainMenu_QVD1::Play)
        .describe(
            "Loads the robot selection in the background; the menu stays until it is replaced");
    r.op("Exit", &MainMenu_QVD1::Exit).describe("Asks before quitting (shows the exit dialog)");
    r.op("ButtonYes", &MainMenu_QVD1::ButtonYes).describe("Quits the game (the exit dialog's yes)");
    r.op("ButtonNo", &MainMenu_QVD1::ButtonNo).describe("Closes the exit dialog (its no)");
    r.op("Links", &MainMenu_QVD1::Links)
        .describe("Opens the given web page in the system browser (http and https only)");
}

namespace {
// Tolerates an unset reference, so one missing object does not stop the rest from switching.
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void MainMenu_QVD1::Play() {
    // Only a load still running blocks a press. If none could be started or the last one has
    // finished, Play tries again.
    if (loading_ && !loading_->isDone()) return;
    loading_ = SceneManager::of(world()).loadSceneAsync("Player_Selection");
}

// Hides the menu's buttons so they cannot be pressed behind the dialog. ButtonNo must undo exactly
// this set.
void MainMenu_QVD1::Exit() {
    setActive(dialogexit, true);
    setActive(play, false);
    setActive(feedback, false);
    setActive(exitbt, false);
}

void MainMenu_QVD1::ButtonYes() {
    Application::quit();
}

void MainMenu_QVD1::ButtonNo() {
    setActive(dialogexit, false);
    setActive(play, true);
    setActive(feedback, true);
    setActive(exitbt, true);
}

void MainMenu_QVD1::Links(std::string url) {
    // The browser refuses anything but a plain web address, so a scene value can never
    // become a command.
    Browser::open(url);
}
