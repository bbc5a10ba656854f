#include "craft/FirstTimePopup.h"

#include "craft/GameFolders.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

FirstTimePopup::~FirstTimePopup() = default;

void FirstTimePopup::start() {
    if (GameFolders::firstTimeInGame) return;
    // Destruction waits for the end of the frame; deactivating first keeps it off the first frame.
    object()->setActive(false);
    scene()->destroy(object());
}

} // namespace ZelvarG
