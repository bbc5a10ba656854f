#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar::ui {
class Text;
}

namespace ZelvarG {

/// A stand-alone stage counter: the space key (or StageR) counts it down, and the label on the
/// node "Stage" shows it while it is 0 or more.
class Staging : public zelvar::Component {
public:
    ~Staging() override;

    int Stage = 0;
    zelvar::Ref<zelvar::ui::Text> StageUI;

    /// One stage down; for binding to a control.
    void StageR() { --Stage; }

    void start() override;
    void update() override;
};

} // namespace ZelvarG
