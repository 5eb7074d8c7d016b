/*
 * Holds the registered windowed factory and the default refusal of screenshots.
 */
#include "app/Frontend.h"

namespace sb {

namespace {
Frontend::Factory& windowedFactory() {
    // Built on first use, so a registration from another file's static initialiser finds it ready.
    static Frontend::Factory f;
    return f;
}
}  // namespace

bool Frontend::screenshot(const std::string&, std::string& error) {
    error = "this run renders nothing; screenshots need a window or --offscreen";
    return false;
}

void Frontend::registerWindowed(Factory factory) {
    windowedFactory() = std::move(factory);
}

const Frontend::Factory& Frontend::windowed() {
    return windowedFactory();
}

}  // namespace sb
