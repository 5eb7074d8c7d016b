#pragma once

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/render/GameWindow.h"

// A 1280x720 offscreen window for the drawing benchmarks; null, with the benchmark marked as
// skipped and why, when no GL context can be had.
inline std::unique_ptr<sb::GameWindow> openOffscreenWindow(benchmark::State& state) {
    sb::WindowOptions o;
    o.offscreen = true;
    o.width = 1280;
    o.height = 720;
    std::string error;
    auto window = sb::GameWindow::open(o, error);
    if (!window) state.SkipWithError(("no GL context: " + error).c_str());
    return window;
}
