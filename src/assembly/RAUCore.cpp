#include "assembly/RAUCore.h"

#include "assembly/PartsList.h"
#include "engine/render/Material.h"

namespace ZelvarG {

RAUCore::~RAUCore() = default;

void RAUCore::resetStatics() {
    SelectedObject.reset();
    objectSelected = false;
    oSInitPos = 0.0f;
    SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
    Tool = ToolTypes::Build;
    SelectType = SelectTypes::Single;
    FairingVisible = false;
    subdivisionQuantity = 1;
}

} // namespace ZelvarG
