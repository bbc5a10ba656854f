#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace zelvar {
class Texture;
namespace ui {
class Image;
}
} // namespace zelvar

namespace ZelvarG {

/// The snapping subdivision button: cycles the cells per face side from 1 to 5 and draws an
/// N x N icon of the choice.
class SimmetryMode : public zelvar::Component {
public:
    /// The current choice, 0 to 4.
    static inline int SImagesInt = 0;
    /// Cells per side, 1 to 5.
    static inline int SimmetryQuantity = 1;

    /// The icon, redrawn on every change.
    std::shared_ptr<zelvar::Texture> icon;
    /// The button's image element the icon is shown on.
    zelvar::Ref<zelvar::ui::Image> image;

    static void resetStatics() {
        SImagesInt = 0;
        SimmetryQuantity = 1;
    }

    void ChangeSimmetry();
    void SwitchSimmetry(int i);
    void SetSimmetryImage();
};

} // namespace ZelvarG
