/*
 * Integer arithmetic that turns a display's usable area and a wanted size into a window rectangle.
 * FitWindow chooses a size, then holds it between MinimumWindow's result and the area.
 */
#include "platform/video/window_fit.h"

#include <algorithm>

namespace shardfall {

WindowRect MinimumWindow(const WindowRect& usable) {
    const bool portrait = usable.h > usable.w;
    const int64_t w = portrait ? kMinWindowH : kMinWindowW, h = portrait ? kMinWindowW : kMinWindowH;
    return {0, 0, std::min(w, std::max<int64_t>(usable.w, 1)), std::min(h, std::max<int64_t>(usable.h, 1))};
}

WindowRect FitWindow(const WindowRect& usable, int64_t wantW, int64_t wantH) {
    const int64_t areaW = std::max<int64_t>(usable.w, 1), areaH = std::max<int64_t>(usable.h, 1);
    int64_t w, h;
    if (wantW > 0 && wantH > 0) {
        w = wantW;
        h = wantH;
    } else if (areaH > areaW) {
        w = areaW * 2 / 3;
        h = areaH * 2 / 3;
    } else {
        // On 1920 × 1040 the height decides: 693 * 16 / 9 gives w = 1232, and h comes back as 693.
        w = std::min(areaW * 2 / 3, areaH * 2 / 3 * 16 / 9);
        h = w * 9 / 16;
    }
    const WindowRect least = MinimumWindow(usable);
    // MinimumWindow caps its sides at the same area, so the lower bound never exceeds the upper,
    // as std::clamp requires.
    w = std::clamp(w, least.w, areaW);
    h = std::clamp(h, least.h, areaH);
    return {usable.x + (areaW - w) / 2, usable.y + (areaH - h) / 2, w, h};
}

}  // namespace shardfall
