/*
 * Places two side pieces symmetrically about the centre, once at start, from the safe area's width
 * and the screen's height.
 */
#include "shell/AdjustWithScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"

#include <algorithm>

namespace ZelvarG {

using zelvar::MathUtil;

void AdjustWithScreen::start() {
    const float W = zelvar::Device::safeArea().width;
    const float H = float(std::max(1, zelvar::Screen::height));
    scale = W;
    // A width of 1920 and a height of 1080 give 640.
    const float x = 360.0f * W / H;
    if (auto* l = Left.get()) l->setLocalPosition({MathUtil::roundHalfEven(-x), 0, 0});
    if (auto* r = Right.get()) r->setLocalPosition({MathUtil::roundHalfEven(x), 0, 0});
}

} // namespace ZelvarG
