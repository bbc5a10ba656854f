#include "craft/SpaceCraftUtility.h"

namespace ZelvarG::Utility {

std::optional<SavedRocket> SpaceCraftUtility::SceneObjectToBuildData(const zelvar::SceneObject&) { return std::nullopt; }
SpaceCrafts SpaceCraftUtility::SpaceCraftToData(zelvar::SceneObject&) { return {}; }
std::vector<zelvar::SceneObject*> SpaceCraftUtility::FindConnectedTransforms(int, int) { return {}; }
std::vector<zelvar::SceneObject*> SpaceCraftUtility::FindConnectedTransforms(int, int, const zelvar::Scene&) { return {}; }

} // namespace ZelvarG::Utility
