#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

class RAUCore;

/// A palette button: a press chooses its catalogue part for placement, the release ends the
/// choice. The eraser button (Part -1) toggles eraser mode on release instead.
class PInstantiate : public zelvar::Component {
public:
    /// Catalogue index of the button's part; -1 on the eraser button.
    int Part = -1;

    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerUp; }
    void onPointerDown(zelvar::PointerEvent& e) override;
    void onPointerUp(zelvar::PointerEvent& e) override;

private:
    RAUCore* core();
    zelvar::Ref<RAUCore> core_;
};

} // namespace ZelvarG
