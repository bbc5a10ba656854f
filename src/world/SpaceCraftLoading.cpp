#include "world/SpaceCraftLoading.h"

namespace ZelvarG {

bool SpaceCraftLoading::LoadVABRocket() { return false; }
SavedRocket& SpaceCraftLoading::adjustToBaseHeight(SavedRocket& sr) const { return sr; }
zelvar::SceneObject* SpaceCraftLoading::InstantiateSpaceCraft(const std::string&, zelvar::Vec3, zelvar::Vec3, zelvar::Vec3) { return nullptr; }
zelvar::SceneObject* SpaceCraftLoading::InstantiatePart(const Parts&, zelvar::SceneObject*) { return nullptr; }
zelvar::SceneObject* SpaceCraftLoading::LoadFullSpacecraft(const SpaceCrafts&) { return nullptr; }
bool SpaceCraftLoading::SaveSpaceCraftBuildData(zelvar::SceneObject&) { return false; }
bool SpaceCraftLoading::SaveWorld() { return false; }
bool SpaceCraftLoading::LoadWorld(const std::string&) { return false; }
void SpaceCraftLoading::awake() {}
void SpaceCraftLoading::start() {}

} // namespace ZelvarG
