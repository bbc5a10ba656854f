#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "flight/TrajectoryPrediction.h"

#include <string>
#include <vector>

namespace zelvar {
class LineRenderer;
class SceneObject;
namespace ui {
class Text;
}
} // namespace zelvar

namespace ZelvarG {

/// The map view's burn planner: adds and edits the focused craft's maneuver nodes and draws the
/// path predicted after the selected node, patch by patch, around each body's map copy.
class ManeuverPlanner : public zelvar::Component {
public:
    /// One line per predicted patch.
    std::vector<zelvar::Ref<zelvar::LineRenderer>> lines;
    zelvar::Ref<zelvar::ui::Text> readout;
    /// Shown in the map view only.
    zelvar::Ref<zelvar::SceneObject> panel;
    /// Map units per metre.
    float scaleFactor = 0.0001f;
    /// How far ahead the prediction looks [s].
    double horizon = 10.0 * 86400.0;
    /// Points per drawn patch.
    int pointsPerPatch = 96;
    std::size_t selected = 0;

    /// A node a quarter of the current orbit ahead (a minute ahead on an open path).
    void addNode();
    void removeNode();
    /// Changes the selected node: component 0 prograde, 1 normal, 2 radial [m/s], 3 its time [s].
    void nudge(int component, float amount);

    /// The prediction after the selected node, as last worked out.
    const std::vector<TrajectoryPrediction::Patch>& patches() const { return patches_; }
    /// Its bodies (names index the patches' bodies).
    const std::vector<TrajectoryPrediction::Body>& bodies() const { return bodies_; }

    void update() override;

private:
    bool craftState(int& body, zelvar::DVec3& r, zelvar::DVec3& v) const;
    void draw(const TrajectoryPrediction& p);
    void clearLines();

    std::vector<TrajectoryPrediction::Patch> patches_;
    std::vector<TrajectoryPrediction::Body> bodies_;
};

} // namespace ZelvarG
