#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <string>

namespace zelvar::ui {
class Text;
}

namespace ZelvarG {

class RAUCore;

/// Shows on the orientation buttons which axis is armed for placement and how a part set on
/// the floor with it will stand, so the choice is seen before the next part is dragged.
class PartAxisReadout : public zelvar::Component {
public:
    zelvar::Ref<RAUCore> core;
    /// The armed part axis, such as "−Y" (the part's bottom toward the surface).
    zelvar::Ref<zelvar::ui::Text> axisBadge;
    /// Which way the part's top points when set on the floor: ↑ upright, ↓ upside down, a
    /// sideways arrow when it lies on its side.
    zelvar::Ref<zelvar::ui::Text> senseBadge;

    /// The texts of the two badges for armed axis `t`.
    static std::string axisText(zelvar::Vec3 t);
    static std::string senseText(zelvar::Vec3 t);

    void update() override;
};

} // namespace ZelvarG
