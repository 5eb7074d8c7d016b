#include "platform/packages/browser/Application.h"

#include <atomic>

#include "platform/core/Log.h"

namespace sb {

namespace {
std::atomic<bool> quitRequested_{false};
}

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

}  // namespace sb
