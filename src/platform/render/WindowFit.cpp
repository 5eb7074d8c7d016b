/*
 * Shrinks a window to the room its borders leave, then centres the bordered frame in the usable
 * area.
 */
#include "platform/render/WindowFit.h"

#include <algorithm>

namespace sb {

ScreenRect fitWindow(int width, int height, const ScreenRect& usable,
                     const WindowBorders& borders) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int roomW = usable.width - borders.left - borders.right;
    const int roomH = usable.height - borders.top - borders.bottom;
    if (roomW <= 0 || roomH <= 0) return {usable.x, usable.y, width, height};
    if (width > roomW || height > roomH) {
        // In whole numbers, so a size that fills the room exactly is not a pixel short.
        const long long w = width, h = height;
        // Compares the proportions without dividing: 1600 x 900 in a room of 1000 x 800 gives
        // 1280000 > 900000, so the width fills the room and the height becomes 900 * 1000 / 1600 =
        // 562.
        if (w * roomH <= static_cast<long long>(roomW) * h) {
            width = std::max(1, static_cast<int>(w * roomH / h));
            height = roomH;
        } else {
            height = std::max(1, static_cast<int>(h * roomW / w));
            width = roomW;
        }
    }
    return {usable.x + borders.left + (roomW - width) / 2,
            usable.y + borders.top + (roomH - height) / 2, width, height};
}

}  // namespace sb
