#pragma once

namespace sb {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The frame a window manager draws around a window, in pixels.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window asked for at `width` x `height` goes on a display whose usable area (the
// display without its panels and docks) is `usable`: the size is kept when it fits with its
// borders, else shrunk to fit with its proportions kept (so the screens keep their layout);
// the window is then centred in that area. The result is the window's inside (what it draws
// on), at least 1 x 1. Without a usable area the request stands, at the area's corner.
ScreenRect fitWindow(int width, int height, const ScreenRect& usable,
                     const WindowBorders& borders = {});

}  // namespace sb
