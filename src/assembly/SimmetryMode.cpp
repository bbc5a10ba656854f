/*
 * Steps or sets the subdivision choice, hands the cell count to RAUCore and redraws the button's
 * icon with one pixel per cell.
 */
#include "assembly/SimmetryMode.h"

#include "assembly/RAUCore.h"
#include "engine/math/Rgba.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace ZelvarG {

void SimmetryMode::ChangeSimmetry() {
    // Choice 4 wraps to 0, so five cells per side are followed by one.
    SImagesInt = SImagesInt < 4 ? SImagesInt + 1 : 0;
    SimmetryQuantity = SImagesInt + 1;
    RAUCore::subdivisionQuantity = SimmetryQuantity;
    SetSimmetryImage();
}

void SimmetryMode::SwitchSimmetry(int i) {
    SImagesInt = i;
    if (i >= 0 && i <= 4) SimmetryQuantity = i + 1;
    RAUCore::subdivisionQuantity = SimmetryQuantity;
    SetSimmetryImage();
}

void SimmetryMode::SetSimmetryImage() {
    const int n = SimmetryQuantity;
    auto tex = std::make_shared<zelvar::Texture>(n, n, zelvar::Rgba::white(), true);
    tex->name = "SimmetryIcon";
    // A single cell stays plain white; the ramp's divisor would be zero for it.
    if (n > 1) {
        // A diagonal ramp from transparent black to opaque white.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // For n = 3 the divisor is 4: the corners give 0 and 1, the centre 0.5.
                const float g = float(x + y) / float(2 * n - 2);
                tex->setPixel(x, y, {g, g, g, g});
            }
    }
    tex->setFilterMode(zelvar::FilterMode::Point);
    tex->apply();
    icon = std::move(tex);
    if (image) {
        image->texture = icon;
        image->uvRect = {0, 0, 1, 1};
    }
}

} // namespace ZelvarG
