#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

/// The tool bar: marks the chosen tool button and switches the core's tool.
class SelectTool : public zelvar::Component {
public:
    /// The chosen tool: 0 piping, 1 build, 2 move.
    int TargetInt = 0;
    /// The marker drawn over the chosen button.
    zelvar::Ref<zelvar::SceneObject> Selector;
    /// Its children are the tool buttons in tool order.
    zelvar::Ref<zelvar::SceneObject> ToolsTransform;

    void start() override;
    void SetTarget(int Index);
};

} // namespace ZelvarG
