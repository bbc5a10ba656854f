#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <vector>

namespace zelvar {
class SceneObject;
namespace ui {
class RectTransform;
}
} // namespace zelvar

namespace ZelvarG {

class PartsList;
class RAUCore;

/// The part palette: five tabs of part buttons made from the catalogue, the eraser button and
/// the highlight frame over the chosen button.
class ChangePartSelection : public zelvar::Component {
public:
    static constexpr int kTabs = 5;
    /// Height of one button row [canvas units].
    static constexpr float kRow = 90.0f;
    static constexpr zelvar::Rgba kTabIdle{0.29f, 0.29f, 0.29f, 1.0f};
    static constexpr zelvar::Rgba kTabChosen{0.0f, 0.47f, 0.82f, 1.0f};

    /// The highlight frame drawn over the pressed button or the eraser.
    zelvar::Ref<zelvar::SceneObject> ItemSelected;
    zelvar::Ref<zelvar::SceneObject> Eraser;
    /// The backdrop behind the current tab's buttons.
    zelvar::Ref<zelvar::ui::RectTransform> Background;
    /// Where the frame goes: button index in the current tab (0 up), the eraser (-1), hidden (-2 or less).
    static inline int ItemSelectedID = -2;
    /// The tab buttons; child 0 of each is the image tinted for the current tab.
    std::vector<zelvar::Ref<zelvar::SceneObject>> GridPart = std::vector<zelvar::Ref<zelvar::SceneObject>>(kTabs);
    zelvar::Ref<zelvar::SceneObject> TargetPart;
    /// The part button template: PInstantiate on the root, its icon image on child 0 (and,
    /// when present, its name text on child 1).
    zelvar::Ref<zelvar::SceneObject> ButtonPrefab;
    std::shared_ptr<PartsList> PL;
    /// Child i holds the buttons of tab i.
    zelvar::Ref<zelvar::SceneObject> ItemsGrid;
    zelvar::Vec3 velocity;
    bool touchIn = false;
    float touchInPos = 0.0f;
    /// The current tab.
    int SGP = 0;

    /// Switches the palette to tab `Index`.
    void SelectGridPart(int Index);

    static void resetStatics() { ItemSelectedID = -2; }

    void start() override;
    void update() override;

private:
    void buildButtons();
    void layoutTab();
    RAUCore* core();
    zelvar::Ref<RAUCore> core_;
};

} // namespace ZelvarG
