#include "platform/packages/browser/Application.h"

#include <atomic>
#include <utility>

#include "platform/core/Log.h"

namespace sb {

namespace {
std::atomic<bool> quitRequested_{false};
std::optional<bool> fullscreenRequest_;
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
    return std::exchange(fullscreenRequest_, std::nullopt);
}

}  // namespace sb
