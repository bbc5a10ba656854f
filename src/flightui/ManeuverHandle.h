#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

class ManeuverNodeEditor;

/// One grip of the map view's node editor: a burn handle, the node itself or another node's
/// marker. Passes its presses and drags to the editor.
class ManeuverHandle : public zelvar::Component {
public:
    /// 0..5: prograde, retrograde, normal, antinormal, radial out, radial in; kNode: the selected
    /// node; kOtherNode + i: node i of the list.
    int grip = 0;
    static constexpr int kNode = 6, kOtherNode = 7;
    zelvar::Ref<ManeuverNodeEditor> editor;

    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerUp | zelvar::kPointerDrag; }
    void onPointerDown(zelvar::PointerEvent& e) override;
    void onDrag(zelvar::PointerEvent& e) override;
    void onPointerUp(zelvar::PointerEvent& e) override;
};

} // namespace ZelvarG
