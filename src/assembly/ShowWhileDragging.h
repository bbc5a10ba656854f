#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class RAUCore;

/// Shows an interface object (the trash can) only while the build tool has a part in hand, so
/// it appears when a part is picked up or taken from the palette and is out of the way otherwise.
class ShowWhileDragging : public zelvar::Component {
public:
    zelvar::Ref<zelvar::SceneObject> target;

    void update() override;

private:
    zelvar::Ref<RAUCore> core_;
};

} // namespace ZelvarG
