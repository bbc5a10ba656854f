#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "flight/TrajectoryPrediction.h"

#include <string>
#include <vector>

namespace zelvar {
class Camera;
class LineRenderer;
class SceneObject;
namespace ui {
class Text;
}
} // namespace zelvar

namespace ZelvarG {

class KeplerZelvarRenderer;

/// The map view's burn planner: adds and edits the focused craft's maneuver nodes and draws the
/// path predicted after the selected node, patch by patch, around each body's map copy.
class ManeuverPlanner : public zelvar::Component {
public:
    /// One line per predicted patch.
    std::vector<zelvar::Ref<zelvar::LineRenderer>> lines;
    zelvar::Ref<zelvar::ui::Text> readout;
    /// Shown in the map view only.
    zelvar::Ref<zelvar::SceneObject> panel;
    /// The panel's step rows: shown only while there is a node to step, so that the panel
    /// leaves the orbit line free to tap for the first one.
    std::vector<zelvar::Ref<zelvar::SceneObject>> stepControls;
    /// Map units per metre.
    float scaleFactor = 0.0001f;
    /// How far ahead the prediction looks [s].
    double horizon = 10.0 * 86400.0;
    /// Points per drawn patch.
    int pointsPerPatch = 96;
    std::size_t selected = 0;
    /// The panel's height with its step rows and without [canvas units].
    static constexpr float kFullHeight = 240.0f;
    static constexpr float kCompactHeight = 96.0f;

    /// A node a quarter of the current orbit ahead (a minute ahead on an open path).
    void addNode();
    void removeNode();
    /// Changes the selected node: component 0 prograde, 1 normal, 2 radial [m/s], 3 its time [s].
    void nudge(int component, float amount);

    /// The prediction after the selected node's burn, up to the next node (or the horizon after
    /// the last one), as last worked out.
    const std::vector<TrajectoryPrediction::Patch>& patches() const { return patches_; }
    /// One drawn piece of the planned path: a patch of the path after node `node`'s burn.
    struct Segment {
        std::size_t node = 0;
        int body = -1;
        /// [s] from now.
        double t0 = 0, t1 = 0;
        /// Its ends in map space.
        zelvar::Vec3 from, to;
    };
    /// The planned path as drawn, in time order, each piece once; line i draws segment i.
    const std::vector<Segment>& segments() const { return segments_; }
    /// Its bodies (names index the patches' bodies).
    const std::vector<TrajectoryPrediction::Body>& bodies() const { return bodies_; }
    /// The scene's bodies where they are now, for predictions from this frame on (the storage of
    /// `out` is reused: the planner does this every frame).
    static void sceneBodies(const zelvar::Scene& s, std::vector<TrajectoryPrediction::Body>& out);

    /// The selected node in map space as of the last update, with its burn directions
    /// (prograde, normal, radial out; unit vectors); false without one.
    bool selectedNode(zelvar::Vec3& at, zelvar::Vec3 axes[3]) const;
    /// Every node in map space, in list order, as of the last update.
    std::vector<zelvar::Vec3> nodePoints() const;
    /// A tap on the map at `screen` [px]: adds a node at the next pass of the point of the
    /// craft's orbit nearest to it when that point is within `radius` [px]; true if it did.
    bool addNodeAt(zelvar::Vec2 screen, float radius);
    /// Moves the selected node along the orbit it lies on to the point nearest to `screen`,
    /// no earlier than now or the node before it, no later than the node after it.
    bool moveNodeTo(zelvar::Vec2 screen);
    /// The camera the map view is seen through.
    zelvar::Camera* mapCamera() const;
    /// Asks for the map view to be centred on the selected node, and turned if need be so that
    /// its handles stand apart clear of the interface; done at the next update, once the node's
    /// place is known. A node picked from the panel may lie under it or behind the camera.
    void frameSelected() { framePending_ = 2; }
    /// How far round the node the interface must leave the map free: the handles' reach
    /// [canvas units].
    float frameMargin = 80.0f;
    /// Points of an orbit sampled for picking.
    int pickPoints = 360;

    void update() override;

private:
    void compactPanel(bool compact);
    /// Centres the map camera on the node at `at` [map space] with burn directions `axes`, and
    /// turns it (or draws it back) to a view clear of the interface in which its handles stand apart.
    void frame(zelvar::Vec3 at, const zelvar::Vec3 axes[3]);
    /// `at` seen with the camera as it stands is on the screen, in front, and neither it nor
    /// the ring of its handles is under an interface element other than the node's own grips.
    bool seenClear(zelvar::Vec3 at) const;
    /// How well the handles of a node at `at` stand apart as the camera stands: 1 for three
    /// axes seen side on and far apart on the screen, 0 for one seen end on.
    float handleSpread(zelvar::Vec3 at, const zelvar::Vec3 axes[3]) const;
    /// Frames to the framing: it waits a frame so that the panel's layout for the new node is done.
    int framePending_ = 0;
    bool craftState(int& body, zelvar::DVec3& r, zelvar::DVec3& v) const;
    /// Adds the patches of node `node`'s path to the drawn segments.
    void addSegments(const TrajectoryPrediction& p, int craftBody, std::size_t node,
                     const std::vector<TrajectoryPrediction::Patch>& patches);
    void draw();
    void clearLines();
    /// Where the map draws `body`'s centre at time t [s from now]: its map copy for the craft's
    /// own body, where it will be then for a body met later, so that the path runs on unbroken.
    zelvar::DVec3 mapOrigin(const TrajectoryPrediction& p, int craftBody, int body, double t) const;
    zelvar::DVec3 mapCopy(int body) const;
    /// Where the map draws the conic (r, v) about the map point `origin`, and the nearest point to `screen`.
    bool pick(int body, zelvar::DVec3 origin, zelvar::DVec3 r, zelvar::DVec3 v, zelvar::Vec2 screen, double& anomaly,
              double& distance, double& timeFromState, double& period) const;

    std::vector<TrajectoryPrediction::Patch> patches_;
    std::vector<Segment> segments_;
    /// Points of each drawn segment, in segment order.
    std::vector<std::vector<zelvar::Vec3>> segmentPoints_;
    std::vector<TrajectoryPrediction::Body> bodies_;
    /// Node states before their burns, relative to the body they are around [m, m/s], and where
    /// the map draws that body's centre.
    struct NodeState {
        int body = -1;
        zelvar::DVec3 r, v, origin;
    };
    std::vector<NodeState> nodeStates_;
    /// The body the craft is around, as of the last update.
    int craftBody_ = -1;
    KeplerZelvarRenderer* orbitRenderer() const;
};

} // namespace ZelvarG
