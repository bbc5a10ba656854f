#pragma once
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace zelvar::ui {
class Text;
}

namespace ZelvarG {

/// A cycling choice shown in a text (the time-warp selector is one).
class DropNotDown : public zelvar::Component {
public:
    std::vector<std::string> Items;
    /// Index of the chosen item.
    int value = 0;
    zelvar::Ref<zelvar::ui::Text> text;

    /// The next item, back to the first after the last.
    void Add();
    /// Up one (as Add) for ta > 0, down one stopping at the first for ta < 0.
    void InAdd(int ta);

    void update() override;
};

} // namespace ZelvarG
