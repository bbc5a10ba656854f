#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "partbehaviours/StageAnalysis.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class SceneObject;
namespace ui {
class Image;
class Text;
} // namespace ui
} // namespace zelvar

namespace ZelvarG {

class PartsList;

/// The building's stage list: while shown, it watches the construction and, when the design
/// changed, works out the stages again and fills its rows.
class StagePanel : public zelvar::Component {
public:
    /// One row of the list.
    struct Row {
        zelvar::Ref<zelvar::SceneObject> root;
        zelvar::Ref<zelvar::ui::Image> icon;
        zelvar::Ref<zelvar::ui::Text> count;
        zelvar::Ref<zelvar::ui::Text> figures;
    };

    /// Name of the object whose children are the design's parts.
    std::string construction = "Construction";
    /// Surface gravity the thrust to weight is given for [m/s²] (Earth's).
    float surfaceGravity = 9.81f;
    /// For the parts' pictures; may be unset.
    std::shared_ptr<PartsList> catalogue;
    std::vector<Row> rows;
    zelvar::Ref<zelvar::ui::Text> total;
    /// Shown when the rows cannot hold every stage.
    zelvar::Ref<zelvar::ui::Text> more;
    /// The panel is cut to the rows in use: its height above the first row and per row [canvas units].
    float headerHeight = 44.0f;
    float rowHeight = 50.0f;

    /// The figures last shown.
    const StageAnalysis::Result& result() const { return result_; }
    /// Works the figures out again now and fills the rows.
    void refresh();

    void update() override;

private:
    std::uint64_t signature(const zelvar::SceneObject& root) const;

    StageAnalysis::Result result_;
    std::uint64_t shown_ = 0;
    bool filled_ = false;
};

} // namespace ZelvarG
