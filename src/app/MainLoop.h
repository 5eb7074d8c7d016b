#pragma once

#include <functional>

namespace sb {

// Runs the game's frames. On the desktop a plain loop calls `step` until it returns false, then
// `finish`. In the browser a loop would never give the page back: there the browser calls
// `step` once per display frame, and after the last one `finish` runs and the program ends.
// Either way the frame itself is the same function.
class MainLoop {
  public:
    // Returns once the loop has ended (desktop); in the browser it does not return, and what
    // the caller holds on its stack stays alive while the browser runs the frames.
    static void run(std::function<bool()> step, std::function<void()> finish);
    // Gives the page back to the browser once, so that it draws the frame and delivers input
    // before the next (at its next display frame): for runs that step frames themselves
    // (automation scripts). Does nothing on the desktop and under node.
    static void yieldToBrowser();
    // True inside a web page (not on the desktop, not under node).
    static bool inBrowserPage();
};

}  // namespace sb
