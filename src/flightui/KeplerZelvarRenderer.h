#pragma once
#include "craft/OrbitalElements.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <string>
#include <vector>

namespace zelvar {
class Camera;
class LineRenderer;
} // namespace zelvar

namespace ZelvarG {

class PartGravity;

/// The map view's orbit drawer on "Orbits_Renderer": the focused craft's trajectory as a line
/// from its elements, cut where it leaves the planet's sphere of influence, the craft's map
/// marker, the map camera's pivot and the on-screen apsis markers.
class KeplerZelvarRenderer : public zelvar::Component {
public:
    /// The orbit line, on the first child of the first child.
    zelvar::Ref<zelvar::LineRenderer> Renderer;
    /// The map camera; its parent is the pivot placed on the craft.
    zelvar::Ref<zelvar::Camera> MapCamera;
    /// Map units per metre.
    float scaleFactor = 0.0001f;
    /// Segments of a closed orbit, points of an open one.
    int segments = 128;
    /// The focused craft's flight body, refreshed every frame.
    zelvar::Ref<PartGravity> rocket;

    /// Which of the three shapes a trajectory is drawn as.
    enum class PathForm { None, Closed, ClosedCut, Open };

    /// Draws OE for the current rocket.
    void RenderZelvar(const OrbitalElements& OE);
    /// Centres the map camera on a point held to a body's map copy (a maneuver node being
    /// edited) instead of the craft; the camera glides there [map units from the copy].
    void focusOn(const std::string& body, zelvar::Vec3 offset);
    /// Back to the craft, gliding.
    void focusOnCraft() { onPoint_ = false; }
    bool focusedOnPoint() const { return onPoint_; }
    /// How long the camera takes from one centre to the other [s].
    float focusGlide = 0.4f;
    /// The line's points in orbit-plane coordinates scaled by k: a closed orbit from eccentric
    /// anomaly E0 (n + 1 points), or the arc inside the distance D of the focus (n points).
    static std::vector<zelvar::Vec3> OrbitPoints(const OrbitalElements& OE, float D, float k, int n, PathForm& form);

    void awake() override;
    void lateUpdate() override;

private:
    /// Where the map camera's pivot goes: the craft's map point `craft`, or the point focused on.
    zelvar::Vec3 pivotPoint(zelvar::Vec3 craft) const;
    std::string focusBody_;
    zelvar::Vec3 focusOffset_;
    bool onPoint_ = false;
    /// 0 centred on the craft, 1 on the point.
    float blend_ = 0.0f;
    void placeMarkers(const OrbitalElements& OE, bool apShown, bool peShown, float planetRadius);
};

} // namespace ZelvarG
