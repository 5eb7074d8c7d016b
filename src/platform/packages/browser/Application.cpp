/*
 * Keeps process-wide requests between the game and the loop that runs it. The quit flag stays set
 * until cleared, while the fullscreen request is a single slot in which a newer request replaces
 * one not yet taken.
 */
#include "platform/packages/browser/Application.h"

#include <atomic>
#include <utility>

#include "platform/core/Log.h"

namespace sb {

namespace {
std::atomic<bool> quitRequested_{false};
std::optional<bool> fullscreenRequest_;
std::function<void(bool)> fullscreenListener_;
}  // namespace

void Application::quit() {
    log("Application quit requested");
    quitRequested_ = true;
}

bool Application::quitRequested() {
    return quitRequested_;
}

void Application::clearQuitRequest() {
    quitRequested_ = false;
}

void Application::requestFullscreen(bool on) {
    fullscreenRequest_ = on;
}

std::optional<bool> Application::takeFullscreenRequest() {
    // Reads and empties the slot together, so a request is handed out once. A stored false is a
    // real request for windowed mode, distinct from nullopt.
    return std::exchange(fullscreenRequest_, std::nullopt);
}

void Application::fullscreenChosen(bool on) {
    if (fullscreenListener_) fullscreenListener_(on);
}

void Application::onFullscreenChosen(std::function<void(bool)> listener) {
    fullscreenListener_ = std::move(listener);
}

}  // namespace sb
