/*
 * Answers lookups on the index-aligned part lists, treating a bad index as nothing rather than an
 * error, and draws missing palette icons on request.
 */
#include "assembly/PartsList.h"

#include "assembly/PartCatalogue.h"
#include "assembly/PartIcons.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"
#include "engine/math/FloatText.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace ZelvarG {

zelvar::SceneObject* PartsList::part(std::size_t k) const { return k < Parts.size() ? Parts[k].get() : nullptr; }

// The scan runs to the end, so the last duplicate wins. A result of 0 can mean either the first
// part or no match.
int PartsList::indexOf(std::string_view name) const {
    int found = 0;
    for (std::size_t k = 0; k < Parts.size(); ++k)
        if (const zelvar::SceneObject* p = Parts[k].get(); p && p->name == name) found = int(k);
    return found;
}

std::shared_ptr<zelvar::Texture> PartsList::sprite(std::size_t k) const {
    if (k >= PartsSprites.size()) return nullptr;
    if (PartsSprites[k]) return PartsSprites[k];
    const zelvar::SceneObject* templ = part(k);
    if (!templ) return nullptr;
    // Icon k is drawn with its own view, or with the default PartView when Views is shorter than
    // the list.
    auto icon = std::make_shared<zelvar::Texture>(
        PartIcons::draw(*templ, k < Views.size() ? Views[k] : PartView{}, PartCatalogue::kIconSize));
    icon->name = templ->name;
    // Stored even though the method is const: PartsSprites is mutable, so the next call returns
    // this same texture.
    PartsSprites[k] = icon;
    return icon;
}

std::shared_ptr<zelvar::Material> PartsList::paint(int k) const {
    return k >= 0 && std::size_t(k) < PaintTypes.size() ? PaintTypes[std::size_t(k)] : nullptr;
}

std::string PartsList::massLine(float massKg) { return "Mass: " + zelvar::FloatText::format(massKg / 1000.0f) + "T"; }

std::string PartsList::massLine(std::size_t k) const {
    const zelvar::SceneObject* p = part(k);
    const VABMode* v = p ? p->getComponent<VABMode>() : nullptr;
    return massLine(v ? v->Mass : 0.0f);
}

} // namespace ZelvarG
