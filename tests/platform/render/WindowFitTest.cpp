// Where the game's window goes on a display: the size asked for when it fits, else the
// largest of the same shape that does, centred in the display's usable area.
#include <gtest/gtest.h>

#include "platform/render/WindowFit.h"

namespace sb {
namespace {

TEST(WindowFit, FitsAndCentresTheWindowInTheUsableArea) {
    struct Case {
        const char* what;
        int w, h;
        ScreenRect usable;
        WindowBorders borders;
        ScreenRect want;
    };
    const Case cases[] = {
        {"fits as asked", 1280, 720, {0, 0, 1920, 1080}, {}, {320, 180, 1280, 720}},
        {"too large: shrunk to the screen, same shape",
         1920,
         1080,
         {0, 0, 1280, 720},
         {},
         {0, 0, 1280, 720}},
        {"a panel at the top takes room", 1920, 1080, {0, 40, 1280, 680}, {}, {36, 40, 1208, 680}},
        {"the frame counts too", 1280, 720, {0, 0, 1280, 720}, {30, 2, 2, 2}, {28, 30, 1223, 688}},
        {"a second display to the right",
         800,
         600,
         {1920, 0, 1280, 1024},
         {},
         {1920 + 240, 212, 800, 600}},
        {"too tall only", 1000, 2000, {0, 0, 1600, 900}, {}, {575, 0, 450, 900}},
        {"no usable area: the request stands", 1280, 720, {0, 0, 0, 0}, {}, {0, 0, 1280, 720}},
        {"nonsense size: at least one pixel", 0, -5, {0, 0, 800, 600}, {}, {399, 299, 1, 1}},
    };
    for (const Case& c : cases) {
        const ScreenRect r = fitWindow(c.w, c.h, c.usable, c.borders);
        EXPECT_EQ(r, c.want) << c.what << ": " << r.x << "," << r.y << " " << r.width << "x"
                             << r.height;
    }
}

}  // namespace
}  // namespace sb
