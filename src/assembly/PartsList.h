#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {
class Material;
class SceneObject;
class Texture;
} // namespace zelvar

namespace ZelvarG {

/// How a part is shown on its icon and in the part gallery.
struct PartView {
    /// The part's turn for showing it, e.g. a radial part standing as it would on a tank [deg].
    zelvar::Vec3 rotation;
    /// Direction the viewer looks from: turn about the vertical and elevation [deg].
    float yaw = -30.0f;
    float pitch = 18.0f;
};

/// The part catalogue: the part templates in palette order and, index-aligned with them, each
/// part's palette tab, icon, description and basic flag; and the paint materials, whose index is
/// the paint style number. Made by PartCatalogue; read-only afterwards except for translated
/// descriptions.
class PartsList {
public:
    /// Templates (in the prefab library); the object name is the part's name.
    std::vector<zelvar::Ref<zelvar::SceneObject>> Parts;
    /// Palette tab of each part, from 0.
    std::vector<int> PartsType;
    /// Palette icon of each part; an empty entry is drawn on the first sprite(k) and kept, so a
    /// program that shows no palette draws none.
    mutable std::vector<std::shared_ptr<zelvar::Texture>> PartsSprites;
    std::vector<std::string> PartsDescription;
    /// Index = paint style (VABMode::TankPaint, the build file's PaintStyle).
    std::vector<std::shared_ptr<zelvar::Material>> PaintTypes;
    /// Listed in tab 0 as well as in its own tab.
    std::vector<bool> IsBasicPart;
    /// How each part is shown (index-aligned with Parts).
    std::vector<PartView> Views;

    std::size_t size() const { return Parts.size(); }
    /// Template k, or nullptr when k is out of range.
    zelvar::SceneObject* part(std::size_t k) const;
    /// The last template named `name`; 0 (the fallback part) when none is.
    int indexOf(std::string_view name) const;
    /// The icon of part k (PartCatalogue::kIconSize square), drawn the first time it is asked
    /// for; nullptr when the list has no icon entry k or the template is gone.
    std::shared_ptr<zelvar::Texture> sprite(std::size_t k) const;
    /// The paint material of style k, or nullptr when there is none.
    std::shared_ptr<zelvar::Material> paint(int k) const;

    /// The information panel's mass line for part k: "Mass: " + the template's Mass in tonnes
    /// (kilograms / 1000, shortest text) + "T", so a 250 kg part reads "Mass: 0.25T".
    std::string massLine(std::size_t k) const;
    static std::string massLine(float massKg);
};

} // namespace ZelvarG
