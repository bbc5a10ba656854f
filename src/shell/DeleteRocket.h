#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// On the object "DeleteRocket": empties the construction in progress.
class DeleteRocket : public zelvar::Component {
public:
    /// Destroys every part (objects tagged "RocketPart") and then the piping tool's markers.
    void Delete();
};

} // namespace ZelvarG
